#pragma once
#include "shell/settings_file.h"
#include "base/scripted_prompter.h"
#include "db/connection.h"
#include "db/table.h"
#include "shell/data_module.h"
#include "shell/password_hash.h"
#include "shell/rights.h"
#include "shell/try_edit.h"
#include "support/temp_dir.h"
#include "shell/scripted_shell_ui.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <utility>

// A scripted prompter that runs something while a message is on screen, the way timers and
// an idle log-out run inside a real message box's event loop.
class AskingPrompter : public quenda::ScriptedPrompter {
public:
  std::function<void()> whileAsked;
  quenda::MsgButton message(const QString &caption, const QString &text, quenda::MsgIcon icon,
                            quenda::MsgButtons buttons) override {
    if (whileAsked) std::exchange(whileAsked, nullptr)();
    return ScriptedPrompter::message(caption, text, icon, buttons);
  }
};

// A program folder laid out as the build lays it out, a private state and data home, and
// scripted dialogs: enough to run the whole start-up without a window.
class ShellFixture : public ::testing::Test {
protected:
  void SetUp() override {
    home = root.path() + "program/";
    copyProgramFolder(home);
    qputenv("XDG_STATE_HOME", (root.path() + "state").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "config").toUtf8());
    quenda::setPrompter(&prompter);
    quenda::setShellUi(&ui);
    quenda::setLockRetryWait([this](int) { ++lockWaits; });
  }

  void TearDown() override {
    module.reset();
    quenda::setPrompter(nullptr);
    quenda::setShellUi(nullptr);
    quenda::setLockRetryWait({});
  }

  quenda::TdmOps &makeModule() {
    folders = quenda::SessionFolders::forExecutable(home);
    EXPECT_TRUE(quenda::CreatePrivateFolder(folders.privateDir));
    module = std::make_unique<quenda::TdmOps>(folders);
    return *module;
  }

  // A data folder prepared by a first start (alias written, CoreData copied) with one user.
  quenda::TdmOps &preparedModule(const QList<int> &rights = {}) {
    quenda::TdmOps &dm = makeModule();
    prompter.answer(quenda::MsgButton::Yes);  // create the data folder
    EXPECT_TRUE(dm.SetupDataPath());
    addUser(dm.DataPath(), "JSMITH", "SECRET", rights);
    prompter.clear();
    return dm;
  }

  // Logs JSMITH in and opens the data folder, as the main window does after start-up.
  void connect(quenda::TdmOps &dm) {
    ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
    dm.ConnectAndLogin(false);
  }

  static void writeDbIni(const QString &dataPath, const QString &section, const QString &key, int value) {
    quenda::WriteIniInteger(dataPath + "DB.ini", section, key, value);
  }

  // This user's alias file (the program folder's one is only the site default).
  QString userAliasFile() const { return root.path() + "config/Tarnwick/Quenda10/ads.ini"; }

  // The data folder chosen by default on a fresh installation.
  QString defaultDataPath() const { return root.path() + "share/Tarnwick/Quenda10/Data/"; }

  // Adds a user to the users table of a data folder, as the user accounts window would.
  static void addUser(const QString &dataPath, const QString &name, const QString &password,
                      const QList<int> &rights) {
    quenda::db::Connection connection;
    connection.setPath(dataPath);
    connection.connectDatabase();
    quenda::db::Table users(connection, "QUENDAPS.ADT");
    users.open();
    users.append();
    users.fieldByName("USERNAME").setValue(name);
    users.fieldByName("EMP_ID").setValue(QString("E-") + name);
    users.fieldByName("PASSWORD").setValue(quenda::HashPassword(password));
    for (int right : rights) users.fieldByName(quenda::RightFieldName(right)).setValue(true);
    users.post();
    users.close();
    connection.disconnectDatabase();
  }

  // A plant record, inserted the way the plant selection dialog does.
  static void addPlant(quenda::TdmOps &dm, const QString &code, const QString &name) {
    dm.AllowPlantInsert = true;
    dm.tblPlant.append();
    dm.tblPlant.fieldByName("PLANT_CODE").setValue(code);
    dm.tblPlant.fieldByName("PLANT_NAME").setValue(name);
    dm.tblPlant.post();
    dm.AllowPlantInsert = false;
  }

  static void copyProgramFolder(const QString &target) {
    const QString source = QStringLiteral(QUENDA_TEST_BINARY_DIR "/bin/");
    QDirIterator it(source, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (it.fileInfo().isDir()) continue;
      const QString relative = file.mid(source.size());
      // The alias file is written by running the program from the build folder; a test
      // starts from a fresh installation without one.
      if (relative == "quenda" || relative == "ads.ini" || relative.startsWith("docs/") ||
          relative.endsWith(".lck"))
        continue;
      const QString destination = target + relative;
      QDir().mkpath(QFileInfo(destination).absolutePath());
      QFile::copy(file, destination);
    }
  }

  TestDir root;
  QString home;
  quenda::SessionFolders folders;
  quenda::ScriptedPrompter prompter;
  ScriptedShellUi ui;
  int lockWaits = 0;
  std::unique_ptr<quenda::TdmOps> module;
};
