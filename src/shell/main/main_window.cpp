#include "shell/main/main_window.h"
#include "base/ini_out.h"
#include "base/path_helpers.h"
#include "base/prompts.h"
#include "base/version_text.h"
#include "db/db_error.h"
#include "shell/data_module.h"
#include "shell/main/about_box.h"
#include "shell/main/input_activity_filter.h"
#include "shell/rights.h"
#include "shell/shell_ui.h"
#include "shell/windows/application_title.h"
#include "shell/windows/centre_on_screen.h"
#include "widgets/run_guarded.h"
#include "shell/windows/user_guide.h"
#include "ui_main_window.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QDialog>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace quenda {

namespace {
constexpr char kSection[] = "frmMain";
constexpr char kDatabaseSection[] = "Database";
constexpr int kDefaultHeight = 151;
constexpr int kDefaultWidth = 600;

// The settings file's item list of this window: what is restored when it opens and saved
// when it closes.
const QStringList kSettingsItems = {
    "cmHints;Checked;True;frmMain;ShowHints;1;0",
    "frmMain;WindowState;wsNormal;frmMain;WindowState;1;0",
    "cmAllowStickyEdit;Checked;true;frmMain;Multi-RecordEdit;1;0",
    "cmKeyboardVerifyDeletes;Checked;True;frmMain;KeyboardVerifyDeletes;1;0",
    "frmMain;Top;0;frmMain;Top;1;0",
    "frmMain;Left;0;frmMain;Left;1;0",
    "frmMain;Width;;frmMain;Width;1;0",
    "frmMain;Height;;frmMain;Height;1;0",
};

QString withTitle(QString caption) { return caption.replace("%s", ApplicationTitle()); }
} // namespace

TfrmMain::TfrmMain(TdmOps &dm, MainWindowCommands commands, QWidget *parent)
    : QMainWindow(parent), openUrl(&OpenInBrowser), dm_(dm), commands_(std::move(commands)),
      ui_(std::make_unique<Ui::TfrmMain>()) {
  ui_->setupUi(this);
  setWindowTitle(ApplicationTitle());
  ui_->hmAbout->setText(withTitle(ui_->hmAbout->text()));
  ui_->mnuConfiguration->setToolTipsVisible(true);

  const QStyle *look = style();
  ui_->fmExit->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
  ui_->pmSelectPlant->setIcon(look->standardIcon(QStyle::SP_DirHomeIcon));
  // The toolbar's buttons carry the names the rest of the program knows them by.
  ui_->tbMain->widgetForAction(ui_->fmExit)->setObjectName("btnExit");
  ui_->tbMain->widgetForAction(ui_->pmSelectPlant)->setObjectName("btnPlant");

  if (const QScreen *screen = QApplication::primaryScreen())
    setMaximumSize(screen->size() + QSize(10, 10));

  setupCommands();
  restoreSettings();

  activity_ = new InputActivityFilter([this] { dm_.ResetApplicationIdle(); }, this);
  activity_->setHintsEnabled(ui_->cmHints->isChecked());
  qApp->installEventFilter(activity_);
  dm_.ResetApplicationIdle();

  idleTimer_.setInterval(kIdleTimerMs);
  connect(&idleTimer_, &QTimer::timeout, this, &TfrmMain::IdleTick);
  dm_.onApplicationIdle = [this] { CloseAllOrRelogin(); };
  dm_.onConnectFinished = [this] {
    EnableMenu(true);
    UpdateStatusBar();
  };
  dm_.onSessionChanged = [this] { UpdateStatusBar(); };

  ui_->spVersion->setStatusText("Version: " + GetVersionText());
  EnableMenu(false);
  UpdateStatusBar();
}

TfrmMain::~TfrmMain() {
  idleTimer_.stop();
  qApp->removeEventFilter(activity_);
  dm_.onApplicationIdle = nullptr;
  dm_.onConnectFinished = nullptr;
  dm_.onSessionChanged = nullptr;
}

void TfrmMain::setupCommands() {
  const auto bind = [this](QAction *action, void (TfrmMain::*command)()) {
    connect(action, &QAction::triggered, this, [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
  };
  bind(ui_->pmSelectPlant, &TfrmMain::SelectPlant);
  bind(ui_->fmLogin, &TfrmMain::LoginNewUser);
  bind(ui_->fmPswd, &TfrmMain::ChangeUserPassword);
  bind(ui_->fmSetDataPath, &TfrmMain::SetDataPath);
  bind(ui_->cmOptions, &TfrmMain::ProgramOptions);
  bind(ui_->cmUsers, &TfrmMain::ManageUserAccounts);
  if (commands_.dbMaint) {
    auto *dbMaint = new QAction("Data&base Manager...", this);
    dbMaint->setObjectName("fmDBMaint");
    const QList<QAction *> file = ui_->mnuFile->actions();
    ui_->mnuFile->insertAction(file.value(file.indexOf(ui_->fmSetDataPath) + 1), dbMaint);
    bind(dbMaint, &TfrmMain::DatabaseManager);
  }
  if (commands_.update) {
    // Between separators, before "Exit".
    auto *update = new QAction(withTitle("&Update %s ..."), this);
    update->setObjectName("fmUpdate");
    const QList<QAction *> file = ui_->mnuFile->actions();
    ui_->mnuFile->insertAction(file.value(file.indexOf(ui_->fmExit) - 1), update);
    ui_->mnuFile->insertSeparator(update);
    bind(update, &TfrmMain::UpdateProgram);
  }
  bind(ui_->hmAbout, &TfrmMain::ShowAbout);
  connect(ui_->fmExit, &QAction::triggered, this, &QWidget::close);
  connect(ui_->hmContents, &QAction::triggered, this, [this] { openHelpFile("index.html"); });
  connect(ui_->hmSupport, &QAction::triggered, this, [this] { openHelpFile("support.html"); });

  connect(ui_->cmAllowStickyEdit, &QAction::toggled, this, [this](bool on) { dm_.MultiRecordEdit = on; });
  connect(ui_->cmKeyboardVerifyDeletes, &QAction::toggled, this,
          [this](bool on) { dm_.KeyboardVerifyDeletes = on; });
  connect(ui_->cmHints, &QAction::toggled, this, [this](bool on) {
    if (activity_) activity_->setHintsEnabled(on);
  });

  // A window that does not exist in this build has no menu entry.
  const auto dropUnless = [this](bool present, QAction *action) {
    if (present) return;
    ui_->mnuFile->removeAction(action);
    ui_->mnuConfiguration->removeAction(action);
    ui_->tbMain->removeAction(action);
    action->setEnabled(false);
  };
  dropUnless(bool(commands_.selectPlant), ui_->pmSelectPlant);
  dropUnless(bool(commands_.options), ui_->cmOptions);
  dropUnless(bool(commands_.userAccounts), ui_->cmUsers);
  setupTrendingCommands();
  setupPlanCommands();
}

// The "Plan" menu and its toolbar button, present when the plan windows are.
void TfrmMain::setupPlanCommands() {
  if (!commands_.editComponents) return;
  mnuPlan_ = new QMenu("&Plan", this);
  mnuPlan_->setObjectName("mnuPlan");
  ui_->mnuMain->insertMenu(ui_->mnuConfiguration->menuAction(), mnuPlan_);
  miComponents_ = mnuPlan_->addAction("IST &Component Information...");
  miComponents_->setObjectName("miComponents");
  miComponents_->setIconText("IST Plan");
  miComponents_->setToolTip("Edit IST Components...");
  ui_->tbMain->addAction(miComponents_);
  ui_->tbMain->widgetForAction(miComponents_)->setObjectName("btnISTPlan");
  connect(miComponents_, &QAction::triggered, this, [this] { RunGuarded([this] { EditComponents(); }); });
  mnuPlan_->addSeparator();
  if (commands_.defineExams) {
    miExamDef_ = mnuPlan_->addAction("&Exam Code Definitions...");
    miExamDef_->setObjectName("miExamDef");
    miExamDef_->setIconText("Exam Codes");
    miExamDef_->setToolTip("Configure Examination Codes...");
    ui_->tbMain->addAction(miExamDef_);
    ui_->tbMain->widgetForAction(miExamDef_)->setObjectName("btnExamDefinition");
    connect(miExamDef_, &QAction::triggered, this, [this] { RunGuarded([this] { DefineExams(); }); });
  }
  if (commands_.defineSurveillances) {
    miSurvDef_ = mnuPlan_->addAction("&Surveillance Procedure Definitions...");
    miSurvDef_->setObjectName("miSurvDef");
    miSurvDef_->setIconText("Surveillances");
    miSurvDef_->setToolTip("Configure Surveillance Procedures....");
    ui_->tbMain->insertAction(miExamDef_, miSurvDef_);
    ui_->tbMain->widgetForAction(miSurvDef_)->setObjectName("btnSurvDef");
    connect(miSurvDef_, &QAction::triggered, this, [this] { RunGuarded([this] { DefineSurveillances(); }); });
  }
}

// The "Trending" menu with the data sheets, present when the data-sheet window is.
void TfrmMain::setupTrendingCommands() {
  if (!commands_.enterTests) return;
  mnuTrending_ = new QMenu("&Trending", this);
  mnuTrending_->setObjectName("mnuTrending");
  ui_->mnuMain->insertMenu(ui_->mnuConfiguration->menuAction(), mnuTrending_);
  miEnterTests_ = mnuTrending_->addAction("&Enter && Log Data Sheets...");
  miEnterTests_->setObjectName("miEnterTests");
  miEnterTests_->setIconText("Data Sheets");
  miEnterTests_->setToolTip("Enter & Log Data Sheets...");
  mnuTrending_->addSeparator();
  const auto plotCommand = [this](const char *name, const char *text, const std::function<void(QWidget *)> &command) {
    if (!command) return;
    QAction *action = mnuTrending_->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, command] { RunGuarded([this, command] { command(this); }); });
  };
  plotCommand("miPlotTrends", "Plot selected Component E&xams...", commands_.plotComponentExams);
  plotCommand("miPlotSurv", "Plot selected &Surveillances...", commands_.plotSurveillances);
  ui_->tbMain->addAction(miEnterTests_);
  ui_->tbMain->widgetForAction(miEnterTests_)->setObjectName("btnEnterTests");
  connect(miEnterTests_, &QAction::triggered, this, [this] { RunGuarded([this] { EnterTests(); }); });
}

void TfrmMain::EnterTests() {
  if (!commands_.enterTests || !dm_.HasRight(tsTSOpn)) return;
  commands_.enterTests(this);
}

// --- settings ---

void TfrmMain::restoreSettings() {
  ini_ = new TIniOut(this);
  // The data module has already put the program folder's template in place when this
  // workstation had no settings file yet.
  ini_->setFileName(dm_.PrivateDir() + "Quenda");
  ini_->setItems(kSettingsItems);
  ini_->RestoreItems();
  resize(ini_->ReadInteger(kSection, "Width", kDefaultWidth), ini_->ReadInteger(kSection, "Height", kDefaultHeight));
  // A workstation that has never placed the window starts with it in the middle of the screen.
  if (ini_->ReadString(kSection, "Top", QString()).isEmpty() || ini_->ReadString(kSection, "Left", QString()).isEmpty())
    CentreOnScreen(*this);
  virginRun_ = ini_->ReadBool(kSection, "VirginRun", true);
  dm_.SetPlant(ini_->ReadString(kDatabaseSection, "PlantCode", "~"), ini_->ReadString(kDatabaseSection, "PlantUnit", "1"),
               ini_->ReadString(kDatabaseSection, "PlantName", QString()));
  dm_.MultiRecordEdit = ui_->cmAllowStickyEdit->isChecked();
  dm_.KeyboardVerifyDeletes = ui_->cmKeyboardVerifyDeletes->isChecked();
}

void TfrmMain::saveSettings() {
  ini_->SaveItems();
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  ini_->WriteBool(kSection, "VirginRun", virginRun_);
  ini_->WriteInteger(kSection, "Height", normal.height());
  ini_->WriteInteger(kSection, "Width", normal.width());
  ini_->WriteString(kDatabaseSection, "PlantCode", dm_.PlantCode());
  ini_->WriteString(kDatabaseSection, "PlantUnit", dm_.PlantUnit());
  ini_->WriteString(kDatabaseSection, "PlantName", dm_.PlantName());
}

int TfrmMain::Top() const { return isMaximized() || isMinimized() ? normalGeometry().top() : y(); }
void TfrmMain::setTop(int top) { move(x(), top); }
int TfrmMain::Left() const { return isMaximized() || isMinimized() ? normalGeometry().left() : x(); }
void TfrmMain::setLeft(int left) { move(left, y()); }

TfrmMain::TWindowState TfrmMain::WindowState() const {
  if (isMinimized()) return wsMinimized;
  return isMaximized() ? wsMaximized : wsNormal;
}

void TfrmMain::setWindowStateItem(TWindowState state) {
  // A program left minimised starts in its normal size: its login must be seen.
  setWindowState(state == wsMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

// --- start and stop ---

void TfrmMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (started_) return;
  started_ = true;
  // Let the window paint before the data path and login dialogs appear over it.
  QTimer::singleShot(0, this, [this] { RunGuarded([this] { StartSession(); }); });
}

void TfrmMain::StartSession() {
  started_ = true;
  idleTimer_.start();
  ConnectAndLogin(true);
  if (virginRun_) {
    virginRun_ = false;
    ini_->WriteBool(kSection, "VirginRun", false);
    openHelpFile("index.html");
  }
}

void TfrmMain::closeEvent(QCloseEvent *event) {
  if (!closeWithoutAsking_ && !ConfirmOkCancel("Shutting down " + ApplicationTitle())) {
    event->ignore();
    return;
  }
  idleTimer_.stop();
  RunGuarded([this] {
    saveSettings();
    CloseAllForms();
    dm_.CloseDatabases();
  });
  if (about_) about_->close();
  event->accept();
}

void TfrmMain::openHelpFile(const QString &name) {
  const QUrl url = UserGuideUrl(dm_.HomeDir(), name);
  if (openUrl && !openUrl(url)) NoBrowserMessage(url);
}

// --- idle handling ---

void TfrmMain::IdleTick() {
  // The tick waits while it is handled: closing windows and logging in run event loops.
  const bool running = idleTimer_.isActive();
  idleTimer_.stop();
  RunGuarded([this] { dm_.IdleTick(); });
  // Sheets logged and reviewed at other workstations show in the count too.
  UpdateReviewCount();
  if (running) idleTimer_.start();
}

bool TfrmMain::closeWorkWindows(bool includeDialogs) {
  const auto isWorkWindow = [this](QWidget *w) {
    if (!w || !w->isWindow() || !w->isVisible() || w == this || w == about_) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
  };
  bool closed = false;
  if (includeDialogs) {
    // A "Cancel changes?" question closed here counts as Yes: the edit the user was about to
    // drop is not saved behind their back.
    AnswerOpenCancelQuestionsYes();
    // Dialogs waiting for an answer are closed from the top down. A dialog that may hold an
    // edit offers closeForLogout(), which settles it without asking anybody; the others are
    // cancelled.
    while (QWidget *modal = QApplication::activeModalWidget()) {
      if (!isWorkWindow(modal)) break;
      if (QMetaObject::invokeMethod(modal, "closeForLogout")) {
        // settled by the dialog itself
      } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      if (modal->isVisible()) break;  // it refused to close
      closed = true;
    }
  }
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!isWorkWindow(w) || qobject_cast<QDialog *>(w)) continue;
    // Each editor window decides itself whether its pending edit is posted or cancelled.
    w->close();
    closed = true;
  }
  return closed;
}

bool TfrmMain::CloseAllForms() { return closeWorkWindows(false); }

void TfrmMain::CloseAllOrRelogin() {
  if (closeWorkWindows(true)) return;
  // A login already waiting for its user is not stacked with another.
  if (changingSession_) return;
  LoginNewUser();
}

// --- menus and status bar ---

void TfrmMain::EnableMenu(bool enabled) {
  const bool plantOpen = enabled && dm_.PlantConnected();
  ui_->fmLogin->setEnabled(enabled && dm_.DataPathValid());
  ui_->fmPswd->setEnabled(enabled && dm_.UserLoggedIn());
  // The plant list lives in the operations database, and the accounts in the data folder:
  // without them these commands could only show an empty window.
  ui_->pmSelectPlant->setEnabled(enabled && dm_.OpsConnected() && bool(commands_.selectPlant));
  ui_->mnuConfiguration->menuAction()->setEnabled(enabled);
  ui_->mnuConfiguration->setEnabled(enabled);
  ui_->cmUsers->setEnabled(enabled && dm_.DataPathValid() && bool(commands_.userAccounts));
  ui_->cmOptions->setEnabled(plantOpen && bool(commands_.options));
  if (mnuTrending_) {
    mnuTrending_->menuAction()->setEnabled(plantOpen);
    miEnterTests_->setEnabled(plantOpen);
  }
  if (mnuPlan_) {
    mnuPlan_->menuAction()->setEnabled(plantOpen);
    miComponents_->setEnabled(plantOpen);
    if (miExamDef_) miExamDef_->setEnabled(plantOpen);
    if (miSurvDef_) miSurvDef_->setEnabled(plantOpen);
  }
}

void TfrmMain::UpdateStatusBar() {
  if (dm_.UserLoggedIn())
    ui_->spUser->setStatusText(dm_.UserName().isEmpty() ? QString("User: (Unrestricted Access)")
                                                        : "User: " + dm_.UserName());
  else
    ui_->spUser->setStatusText("User: (Not Logged In)");

  QString where;
  if (dm_.DataPath().isEmpty())
    where.clear();  // not looked up yet: nothing to judge
  else if (dm_.OpsConnected())
    where = dm_.DataIsLocal() ? QString(" (LOCAL)") : " (" + dm_.adcOps.serverName() + ")";
  else
    where = dm_.DataPathValid() ? QString(" (not connected)") : QString(" (invalid path)");
  ui_->spDataPath->setStatusText("Data Path: " + dm_.DataPath() + where);

  ui_->spPlant->setStatusText(dm_.PlantConnected() ? dm_.PlantUnitName() : QString("(plant not selected)"));
  UpdateReviewCount();
}

void TfrmMain::UpdateReviewCount() {
  int awaiting = 0;
  try {
    awaiting = dm_.SheetsAwaitingReview();
  } catch (const db::DbError &) {
    // Another workstation holds the database just now: the next count catches up.
    return;
  }
  ui_->spReview->setStatusText(dm_.PlantConnected() ? QString("Awaiting review: %1").arg(awaiting) : QString());
}

// --- session operations ---

void TfrmMain::ConnectAndLogin(bool askPath) {
  QScopedValueRollback changing(changingSession_, true);
  dm_.ConnectAndLogin(askPath);
  // Report definitions may have changed in the folder now connected (another data folder, a
  // restore): open editor windows show that folder's reports.
  if (dm_.OpsConnected() && commands_.rebuildReportMenus) commands_.rebuildReportMenus();
}

void TfrmMain::SwitchDataPath(const QString &path) {
  // The same folder again is a retry after a refused or failed connection; while it is in
  // use there is nothing to do, and the user is told so.
  if (IncludeBackslash(path) == dm_.DataPath() && dm_.OpsConnected()) {
    InformationBox("The data folder [" + dm_.DataPath() + "] is already in use.");
    return;
  }
  CloseAllForms();
  EnableMenu(false);
  dm_.CloseDatabases();
  shellUi().processEvents();
  dm_.ChangeDataPath(path);
  shellUi().processEvents();
  ConnectAndLogin(true);
}

void TfrmMain::SelectPlant() {
  if (!commands_.selectPlant) return;
  CloseAllForms();
  EnableMenu(false);
  dm_.ClosePlantDatabase();
  // Whatever the dialog ends with, the selection it leaves (the old one on Cancel or after an
  // error) is opened again.
  RunGuarded([this] { commands_.selectPlant(this); });
  dm_.OpenPlantDatabase();
  EnableMenu(true);
  UpdateStatusBar();
}

void TfrmMain::LoginNewUser() {
  QScopedValueRollback changing(changingSession_, true);
  CloseAllForms();
  EnableMenu(false);
  dm_.CloseDatabases();
  // The session has ended: the login that follows must not sit under the last user's name.
  UpdateStatusBar();
  ConnectAndLogin(true);
}

void TfrmMain::ChangeUserPassword() { dm_.ChangePassword(); }

void TfrmMain::DatabaseManager() {
  if (!commands_.dbMaint || !dm_.HasRight(apDMOpn)) return;
  QScopedValueRollback changing(changingSession_, true);
  CloseAllForms();
  EnableMenu(false);
  dm_.CloseDatabases();
  // A folder changed in the manager has become the data folder alias; the user logs in again.
  RunGuarded([this] { commands_.dbMaint(this); });
  ConnectAndLogin(true);
}

void TfrmMain::UpdateProgram() {
  if (!commands_.update || !dm_.HasRight(apUUOpn)) return;
  CloseAllForms();
  dm_.ReportsChanged = false;
  const bool installed = commands_.update(this);
  if (dm_.ReportsChanged && commands_.rebuildReportMenus) commands_.rebuildReportMenus();
  if (!installed) return;
  closeWithoutAsking_ = true;
  close();
}

void TfrmMain::SetDataPath() {
  if (!dm_.HasRight(apMODDP)) return;
  QString path = dm_.DataPath();
  if (shellUi().askDataPath(path, "Enter or select a folder path for the Quenda database..."))
    SwitchDataPath(path);
}

void TfrmMain::ProgramOptions() {
  if (commands_.options) commands_.options(this);
}

void TfrmMain::ManageUserAccounts() {
  if (!commands_.userAccounts) return;
  QScopedValueRollback changing(changingSession_, true);
  CloseAllForms();
  EnableMenu(false);
  dm_.CloseDatabases();
  // The databases were closed for the accounts window; the session reconnects whatever
  // became of it.
  RunGuarded([this] { commands_.userAccounts(this); });
  ConnectAndLogin(false);
}

void TfrmMain::EditComponents() {
  if (!commands_.editComponents || !dm_.HasRight(itCOOpn)) return;
  commands_.editComponents(this);
}

void TfrmMain::DefineExams() {
  if (!commands_.defineExams || !dm_.HasRight(edEDOpn)) return;
  commands_.defineExams(this);
}

void TfrmMain::DefineSurveillances() {
  if (!commands_.defineSurveillances || !dm_.HasRight(sdSROpn)) return;
  commands_.defineSurveillances(this);
}

TfrmAbout *TfrmMain::aboutBox() const { return about_; }

void TfrmMain::ShowAbout() {
  if (!about_) about_ = new TfrmAbout(dm_, this);
  else about_->refresh();
  about_->show();
  about_->raise();
  about_->activateWindow();
}

} // namespace quenda
