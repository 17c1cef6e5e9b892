// The program: one copy per user, the workstation's folders, the splash while the data module
// and the main window are made, then the main window takes over.
#include "admin/windows/admin_commands.h"
#include "admin/windows/dlg_patch.h"
#include "admin/windows/frm_db_maint.h"
#include "base/prompts.h"
#include "datasheets/windows/frm_test_sheet.h"
#include "plan/windows/frm_exam_definitions.h"
#include "plan/windows/frm_surveillance.h"
#include "plan/windows/plan_commands.h"
#include "plan/windows/trend_commands.h"
#include "reports/rules/report_language.h"
#include "reports/windows/report_commands.h"
#include "shell/data_module.h"
#include "shell/main/banner.h"
#include "shell/main/guarded_application.h"
#include "shell/main/hint_timing_style.h"
#include "shell/main/main_window.h"
#include "shell/main/single_instance.h"
#include "shell/messages.h"
#include "shell/session_folders.h"
#include "shell/windows/install_qt_ui.h"
#include <QDir>
#include <memory>

namespace {

// Binds each main-window command to its entry point; the lambdas hold dm by reference, so the data
// module must outlive the main window, which main keeps by resetting the window first.
quenda::MainWindowCommands adminCommands(quenda::TdmOps &dm) {
  quenda::MainWindowCommands commands;
  commands.selectPlant = [&dm](QWidget *parent) { return quenda::ExecuteSelectPlant(dm, parent); };
  commands.options = [&dm](QWidget *parent) { quenda::ExecuteOptions(dm, parent); };
  commands.userAccounts = [&dm](QWidget *parent) { quenda::ExecuteUserAccounts(dm, parent); };
  commands.enterTests = [&dm](QWidget *parent) { quenda::TfrmTestSheet::Open(dm, parent); };
  commands.dbMaint = [&dm](QWidget *parent) { quenda::ExecuteDBMaint(dm, parent); };
  commands.update = [&dm](QWidget *parent) { return quenda::ExecuteUpdate(dm, parent); };
  commands.editComponents = [&dm](QWidget *parent) { quenda::ExecuteEditComponents(dm, parent); };
  commands.defineExams = [&dm](QWidget *parent) { quenda::TfrmExamDefinitions::Execute(dm, parent); };
  commands.defineSurveillances = [&dm](QWidget *parent) { quenda::TfrmSurveillance::Open(dm, parent); };
  commands.plotComponentExams = [&dm](QWidget *parent) { quenda::PlotSelectedComponentExams(dm, parent); };
  commands.plotSurveillances = [&dm](QWidget *parent) { quenda::PlotSelectedSurveillances(dm, parent); };
  commands.rebuildReportMenus = [&dm] { quenda::reports::RebuildAllReportMenus(dm); };
  return commands;
}

// Brings the running copy's window, or the dialog it is waiting on, to the front.
void bringToFront(QWidget &window) {
  // Restored first, since raising a minimised window would leave it out of sight.
  if (window.isMinimized()) window.showNormal();
  window.raise();
  window.activateWindow();
  // A modal dialog the copy is waiting on would otherwise stay behind the main window.
  if (QWidget *modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

} // namespace

int main(int argc, char **argv) {
  quenda::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("quenda");

  quenda::SingleInstance instance(quenda::SingleInstance::defaultSocketName());
  // When another copy already holds the instance, this one exits quietly with status 0.
  if (!instance.claim()) return 0;

  const quenda::SessionFolders folders =
      quenda::SessionFolders::forExecutable(quenda::ProgramFolderFor(QCoreApplication::applicationDirPath()));
  quenda::installQtUi(folders.homeDir);
  // Without the private folder nothing can start; the error is shown and the program exits with 1.
  if (!quenda::CreatePrivateFolder(folders.privateDir)) {
    quenda::ErrorBox(quenda::msg::k1006);
    return 1;
  }
  if (!QDir(folders.coreDataPath()).exists()) {
    // Message k1011 gets the missing folder's name filled in.
    quenda::ErrorBox(QString(quenda::msg::k1011).arg("CoreData"));
    return 1;
  }

  // No application display name: Qt would append it to every window title, and each window
  // carries its own exact title.
  QApplication::setStyle(new quenda::HintTimingStyle);

  auto banner = std::make_unique<quenda::TfrmBanner>();
  banner->setProgress(0);
  // The progress steps 0, 50, 90 and 100 mark the start, the data module, the main window and
  // ready.
  banner->showCentred();

  banner->setProgress(50);
  auto dm = std::make_unique<quenda::TdmOps>(folders);
  // The global pointer is set right after the data module exists and cleared only after it is
  // destroyed.
  quenda::setDmOps(dm.get());
  quenda::reports::RegisterReportLanguageFunctions();

  banner->setProgress(90);
  auto mainWindow = std::make_unique<quenda::TfrmMain>(*dm, adminCommands(*dm));
  // The lambda keeps a raw window pointer, which stays valid until mainWindow is reset after exec
  // returns.
  QObject::connect(&instance, &quenda::SingleInstance::raiseRequested, mainWindow.get(),
                   [window = mainWindow.get()] { bringToFront(*window); });

  banner->setProgress(100);
  // The banner is destroyed before the main window appears.
  banner.reset();
  // Showing the window starts the session: data path, login and databases.
  mainWindow->show();

  const int result = app.exec();
  // Teardown runs in reverse: the window, which holds the data module by reference, then the data
  // module, then the global pointer.
  mainWindow.reset();
  dm.reset();
  quenda::setDmOps(nullptr);
  return result;
}
