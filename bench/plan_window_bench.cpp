// Opening the component editor must not depend on the size of the plant: the grids page
// through the engine and nothing reads a whole table.
//  open_plan_window  create, show and paint the component editor (offscreen) on a plant with
//                    20 000 components vs the same on a plant with 200.
#include "base/prompter.h"
#include "base/scripted_prompter.h"
#include "db/connection.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/windows/frm_ist_plan.h"
#include "shell/data_module.h"
#include "shell/password_hash.h"
#include "shell/rights.h"
#include "shell/session_folders.h"
#include "shell/shell_ui.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace quenda;

namespace {

// Reports whether a widget application is running. If an application object already exists, it
// only checks whether it is a QApplication. Otherwise it selects the offscreen platform and
// creates one. argc and argv are static because QApplication needs them to stay valid while it
// lives. The object is never deleted, so it serves every later benchmark in the process.
bool ensureWidgetApplication() {
  if (QCoreApplication::instance()) return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
  // The platform must be chosen before the QApplication is constructed, since it loads its
  // platform plugin then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quenda_bench";
  static char *argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}

// Logs the one user in without a dialog.
class BenchShellUi : public ShellUi {
public:
  // Always accepts, with the user name and password that addUser writes, so ConnectAndLogin runs
  // without a dialog; the retry argument is ignored.
  bool askLogin(QString &user, QString &password, LoginRetry) override {
    user = "BENCH";
    password = "BENCH";
    return true;
  }
};

// A fresh installation beside the build's program folder: one user with every right, the plant
// "BEN" unit 1 open with count pumps.
class PlantSession {
public:
  // The order matters. The program files are copied into the temporary root first, and the XDG
  // variables are pointed inside that root. The prompter and shell UI are installed before the
  // data module exists, so they answer its questions and its login. Each queued Yes must come
  // before the call that asks.
  explicit PlantSession(int count) {
    const QString home = root_.path() + "/program/";
    copyProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/", home);
    for (const char *var : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      qputenv(var, (root_.path() + "/" + var).toUtf8());
    setPrompter(&prompter_);
    setShellUi(&ui_);
    const SessionFolders folders = SessionFolders::forExecutable(home);
    CreatePrivateFolder(folders.privateDir);
    dm_ = std::make_unique<TdmOps>(folders);
    prompter_.answer(MsgButton::Yes);  // create the data folder
    dm_->SetupDataPath();
    // The user row is written through a separate connection before ConnectAndLogin, so the login
    // can find it.
    addUser(dm_->DataPath());
    dm_->ConnectAndLogin(false);
    // Plant inserts are allowed only around appending and posting this one row.
    dm_->AllowPlantInsert = true;
    dm_->tblPlant.append();
    dm_->tblPlant.fieldByName("PLANT_CODE").setValue("BEN");
    dm_->tblPlant.fieldByName("PLANT_NAME").setValue("Bench Station");
    dm_->tblPlant.post();
    dm_->AllowPlantInsert = false;
    dm_->SetPlant("BEN", "1", "Bench Station");
    prompter_.answer(MsgButton::Yes);  // create the plant/unit folder
    dm_->OpenPlantDatabase();
    {
      // All count inserts share one transaction with a single commit. For example, i = 57 gives
      // number "P-000057" and system "S7", so the components spread over 50 systems.
      db::Transaction seeding(dm_->adcPlant);
      for (int i = 0; i < count; ++i) {
        const QString number = QString("P-%1").arg(i, 6, 10, QChar('0'));
        dm_->adcPlant.exec("INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, Removed) "
                           "VALUES (?, 'P', ?, ?, 0)",
                           {QString("C%1").arg(i), number, QString("S%1").arg(i % 50)});
      }
      seeding.commit();
    }
    // Refreshed after the commit so the open components table sees the seeded rows.
    dm_->tblComponents.refresh();
    // Registered last, once the plant is seeded; the destructor clears it first.
    setDmOps(dm_.get());
  }

  // Tears down in reverse. The data module is unregistered before its databases close and it is
  // destroyed. root_, the first member, is destroyed last, after everything using the folder is
  // gone.
  ~PlantSession() {
    setDmOps(nullptr);
    dm_->CloseDatabases();
    dm_.reset();
    setPrompter(nullptr);
    setShellUi(nullptr);
  }

  TdmOps &dm() { return *dm_; }
  bool ready() const { return dm_->PlantConnected(); }

private:
  // Copies every file below source, keeping its relative path, except "quenda", "ads.ini" and
  // anything under docs/. The relative path is made by cutting off source's length, so source must
  // end with a slash. Parent folders are made first because QFile::copy does not create them.
  static void copyProgramFolder(const QString &source, const QString &target) {
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString relative = file.mid(source.size());
      if (relative == "quenda" || relative == "ads.ini" || relative.startsWith("docs/")) continue;
      QDir().mkpath(QFileInfo(target + relative).absolutePath());
      QFile::copy(file, target + relative);
    }
  }

  static void addUser(const QString &dataPath) {
    db::Connection connection;
    connection.setPath(dataPath);
    connection.connectDatabase();
    db::Table users(connection, "QUENDAPS.ADT");
    users.open();
    users.append();
    users.fieldByName("USERNAME").setValue("BENCH");
    users.fieldByName("EMP_ID").setValue("E-BENCH");
    users.fieldByName("PASSWORD").setValue(HashPassword("BENCH"));
    // Grants every right by looping from itCOOpn to edEDDel, so it relies on those constants
    // forming one contiguous range.
    for (int right = itCOOpn; right <= edEDDel; ++right) users.fieldByName(RightFieldName(right)).setValue(true);
    users.post();
    users.close();
    connection.disconnectDatabase();
  }

  QTemporaryDir root_;
  ScriptedPrompter prompter_;
  BenchShellUi ui_;
  std::unique_ptr<TdmOps> dm_;
};

// Builds the application and the seeded plant once, outside timing. Each pass creates, shows,
// grabs and hides a new editor, and the editor is destroyed at the end of the pass, so every pass
// times a fresh open. DoNotOptimize keeps the grabbed image from being discarded.
void openPlanWindow(benchmark::State &state, int components) {
  if (!ensureWidgetApplication()) {
    state.SkipWithError("another benchmark started a non-widget application");
    return;
  }
  PlantSession session(components);
  if (!session.ready()) {
    state.SkipWithError("the plant/unit did not open");
    return;
  }
  for (auto _ : state) {
    TfrmISTPlan window(session.dm());
    window.show();
    QImage painted = window.grab().toImage();
    benchmark::DoNotOptimize(painted);
    window.hide();
  }
}

// The two sizes differ by a factor of 100, and their names pair them as ours and baseline for the
// ratio.
void BM_OpenPlanWindow20000(benchmark::State &state) { openPlanWindow(state, 20000); }
void BM_OpenPlanWindow200(benchmark::State &state) { openPlanWindow(state, 200); }

} // namespace

BENCHMARK(BM_OpenPlanWindow20000)->Name("open_plan_window/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlanWindow200)->Name("open_plan_window/baseline")->Unit(benchmark::kMillisecond);
