/*
 * Checks how the main window ties its menus, toolbar and status bar to the session state held by
 * the data module. The fixture builds each window from a table of command callbacks that count
 * their calls, and gives it a URL opener that records each URL. Each test prepares the module,
 * makes the window and then drives it through ConnectAndLogin, triggered actions, IdleTick calls
 * or close, reading results back from child objects found by name. The scripted answers for login
 * dialogs (ui) and questions (prompter) are set before the call that will ask for them.
 */
#include "base/ini_out.h"
#include "shell/main/main_window.h"
#include "shell/main/status_label.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "storage/alias_file.h"
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QScreen>
#include <QToolBar>

using quenda::MsgButton;
using quenda::TdmOps;
using quenda::TfrmMain;

namespace {

class MainWindowTest : public ShellFixture {
protected:
  // Destroys the window first, while the module and the rest of the fixture it was built on still
  // exist.
  void TearDown() override {
    window.reset();
    ShellFixture::TearDown();
  }

  // Every command present, each counting its calls; the plant selection picks ABC unit 1.
  quenda::MainWindowCommands allCommands() {
    quenda::MainWindowCommands commands;
    // Returns true after setting a plant, so the window goes on to open that plant's database.
    commands.selectPlant = [this](QWidget *) {
      ++plantDialogs;
      module->SetPlant("ABC", "1", "Abbey Creek");
      return true;
    };
    commands.options = [this](QWidget *) { ++optionDialogs; };
    // Returning false reports that nothing was installed; the update test shows that true makes
    // the window close the program.
    commands.update = [this](QWidget *) {
      ++updateDialogs;
      return false;
    };
    // The window closes the databases before calling this;
    // AccountsWindowReconnectsWithoutAskingForThePath checks that they are open again afterwards.
    commands.userAccounts = [this](QWidget *) {
      ++accountWindows;
      EXPECT_FALSE(module->OpsConnected()) << "the accounts window works on closed databases";
    };
    return commands;
  }

  // Assigning to the unique_ptr destroys any earlier window only after the new one is built, so
  // tests that need the old one gone first reset it themselves.
  TfrmMain &makeWindow(quenda::MainWindowCommands commands) {
    window = std::make_unique<TfrmMain>(*module, std::move(commands));
    // Records every URL and reports success, so help and first-run pages can be checked without a
    // browser.
    window->openUrl = [this](const QUrl &url) {
      opened << url;
      return true;
    };
    return *window;
  }

  // Logs JSMITH in through the window, as the start of a session does.
  void logIn() {
    ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
    window->ConnectAndLogin(false);
  }

  // The window's menus, toolbar and status labels, found by the names they are known by.
  template <typename T = QAction> T *item(const char *name) const {
    // A missing object is recorded as a test failure that names it, and null is returned.
    T *found = window->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString text(const char *label) const { return item<quenda::StatusLabel>(label)->statusText(); }
  bool enabled(const char *action) const { return item(action)->isEnabled(); }
  // Joins three labels with " | ", e.g. "(plant not selected) | User: (Not Logged In) | Data Path:
  // <path> (not connected)".
  QString status() const {
    return QStringList{text("spPlant"), text("spUser"), text("spDataPath")}.join(" | ");
  }

  std::unique_ptr<TfrmMain> window;
  // URLs passed to openUrl, in the order they were opened.
  QList<QUrl> opened;
  // Counts of calls to each command callback made by allCommands.
  int plantDialogs = 0, optionDialogs = 0, accountWindows = 0, updateDialogs = 0;
};

TEST_F(MainWindowTest, MenusAndStatusBarFollowTheSession) {
  TdmOps &dm = preparedModule();
  TfrmMain &w = makeWindow(allCommands());
  const QString path = dm.DataPath();

  // Before the connect sequence nothing but the never-disabled commands can be used.
  EXPECT_FALSE(enabled("fmLogin"));
  // Password change, plant selection and the Configuration menu all need a logged-in session.
  EXPECT_FALSE(enabled("fmPswd"));
  EXPECT_FALSE(enabled("pmSelectPlant"));
  EXPECT_FALSE(item<QMenu>("mnuConfiguration")->menuAction()->isEnabled());
  EXPECT_TRUE(enabled("fmSetDataPath"));
  EXPECT_TRUE(enabled("fmExit"));
  EXPECT_EQ(text("spVersion"), "Version: 10.03");

  // A cancelled login: the folder is fine but nobody works on it.
  ui.login(std::nullopt);
  w.ConnectAndLogin(false);
  // The data path is known but shown as not connected, and only login and the accounts window are
  // offered.
  EXPECT_EQ(status(), "(plant not selected) | User: (Not Logged In) | Data Path: " + path + " (not connected)");
  EXPECT_TRUE(enabled("fmLogin"));
  EXPECT_FALSE(enabled("fmPswd"));
  EXPECT_FALSE(enabled("pmSelectPlant")) << "the plant list needs an open database";
  EXPECT_TRUE(enabled("cmUsers")) << "the first account is made while nobody is logged in";
  EXPECT_FALSE(enabled("cmOptions"));

  // Logged in, no plant/unit yet: the plant commands wait for one.
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  w.ConnectAndLogin(false);
  // After a successful login the data path shows as LOCAL and the user's name replaces "(Not
  // Logged In)".
  EXPECT_EQ(status(), "(plant not selected) | User: JSMITH | Data Path: " + path + " (LOCAL)");
  EXPECT_TRUE(enabled("fmPswd"));
  EXPECT_TRUE(enabled("pmSelectPlant"));
  EXPECT_TRUE(item<QMenu>("mnuConfiguration")->menuAction()->isEnabled());
  EXPECT_FALSE(enabled("cmOptions"));

  // Choosing a plant/unit opens its database and the options become available.
  addPlant(dm, "ABC", "Abbey Creek");
  prompter.answer(MsgButton::Yes);  // create the plant/unit folder
  item("pmSelectPlant")->trigger();
  EXPECT_EQ(plantDialogs, 1);
  EXPECT_TRUE(dm.PlantConnected());
  // The label is built as "(code) name -- Unit n" from the SetPlant("ABC", "1", "Abbey Creek")
  // call in the selectPlant callback.
  EXPECT_EQ(text("spPlant"), "(ABC) Abbey Creek -- Unit 1");
  EXPECT_TRUE(enabled("cmOptions"));
  item("cmOptions")->trigger();
  EXPECT_EQ(optionDialogs, 1);

  // A data folder that cannot be used.
  dm.CloseDatabases();
  // Points the QUENDA alias at a folder under root, and the No answer below declines to create it,
  // so the path cannot be used.
  quenda::storage::WriteAlias(dm.AliasFiles(), "QUENDA", root.path() + "refused/", quenda::storage::kTypeAdt);
  prompter.answer(MsgButton::No);  // do not create it
  w.ConnectAndLogin(true);
  EXPECT_EQ(text("spDataPath"), "Data Path: " + root.path() + "refused/ (invalid path)");
  EXPECT_EQ(text("spPlant"), "(plant not selected)");
  EXPECT_FALSE(enabled("fmLogin"));
  EXPECT_FALSE(enabled("cmUsers"));
  EXPECT_FALSE(enabled("pmSelectPlant"));
  // Two login dialogs so far, the cancelled one and the successful one; the third connect asked
  // for none because the folder was refused.
  EXPECT_EQ(ui.loginDialogs, 2) << "no login without a data folder";
}

// A null callback leaves its action out of every menu and toolbar and keeps it disabled even after
// login, while the other actions stay in place.
TEST_F(MainWindowTest, CommandsMissingFromTheTableHaveNoMenuEntry) {
  preparedModule();
  quenda::MainWindowCommands commands = allCommands();
  commands.selectPlant = nullptr;
  commands.userAccounts = nullptr;
  makeWindow(commands);
  logIn();

  EXPECT_FALSE(item<QMenu>("mnuFile")->actions().contains(item("pmSelectPlant")));
  EXPECT_FALSE(item<QToolBar>("tbMain")->actions().contains(item("pmSelectPlant")));
  EXPECT_FALSE(enabled("pmSelectPlant"));
  EXPECT_FALSE(item<QMenu>("mnuConfiguration")->actions().contains(item("cmUsers")));
  EXPECT_TRUE(item<QMenu>("mnuConfiguration")->actions().contains(item("cmOptions")));
  EXPECT_TRUE(item<QToolBar>("tbMain")->actions().contains(item("fmExit")));
  EXPECT_EQ(item("hmAbout")->text(), "&About Quenda 10 ...");
}

TEST_F(MainWindowTest, GuardedCommandsAskForTheirRight) {
  TdmOps &dm = preparedModule();  // JSMITH holds no rights
  makeWindow(allCommands());
  logIn();
  // Taken before the guarded command runs, so the later comparison shows that no data path dialog
  // was opened.
  const qsizetype pathDialogs = ui.dataPathProposals.size();

  item("fmSetDataPath")->trigger();
  // Without the right, the command only shows the k2002 message; neither the path dialog nor the
  // update callback is reached.
  EXPECT_EQ(prompter.texts(), QStringList{quenda::msg::k2002});
  EXPECT_EQ(ui.dataPathProposals.size(), pathDialogs);
  prompter.clear();
  item("fmUpdate")->trigger();
  EXPECT_EQ(prompter.texts(), QStringList{quenda::msg::k2002});
  EXPECT_EQ(updateDialogs, 0);

  // A user with the right moves the workstation to another folder and logs in there.
  const QString other = root.path() + "other/";
  // apMODDP is the right that lets the new user run fmSetDataPath.
  addUser(dm.DataPath(), "ADMIN", "PW", {quenda::apMODDP});
  ui.login(std::make_pair(QString("ADMIN"), QString("PW")));
  item("fmLogin")->trigger();
  ASSERT_EQ(dm.UserName(), "ADMIN");
  ui.dataPath(other);
  prompter.answer(MsgButton::Yes);  // create the new folder
  item("fmSetDataPath")->trigger();
  // The data path dialog is offered the default data path, not the current one.
  EXPECT_EQ(ui.dataPathProposals.last(), defaultDataPath());
  EXPECT_EQ(dm.DataPath(), other);
  // Moving to the new folder ends the login, and k1009E is shown because the new folder has no
  // accounts yet.
  EXPECT_FALSE(dm.UserLoggedIn());
  EXPECT_TRUE(prompter.texts().contains(quenda::msg::k1009E));
}

TEST_F(MainWindowTest, TheUpdateCommandRebuildsReportMenusAndEndsTheProgramAfterAnInstall) {
  // apUUOpn lets the test user reach the update command.
  TdmOps &dm = preparedModule({quenda::apUUOpn});
  quenda::MainWindowCommands commands = allCommands();
  bool installed = false;
  int dialogs = 0, rebuilt = 0;
  commands.update = [&](QWidget *) {
    ++dialogs;
    dm.ReportsChanged = true;
    return installed;
  };
  commands.rebuildReportMenus = [&] { ++rebuilt; };
  makeWindow(commands);
  logIn();
  EXPECT_EQ(item("fmUpdate")->text(), "&Update Quenda 10 ...");
  const QList<QAction *> file = item<QMenu>("mnuFile")->actions();
  const qsizetype at = file.indexOf(item("fmUpdate"));
  // The update item sits between two separators in the File menu.
  EXPECT_TRUE(file.value(at - 1)->isSeparator());
  EXPECT_TRUE(file.value(at + 1)->isSeparator());

  // Cleared so that any rebuild made while building the window and logging in is not counted.
  rebuilt = 0;
  item("fmUpdate")->trigger();
  EXPECT_EQ(dialogs, 1);
  // With ReportsChanged set by the callback, the report menus are rebuilt once, and the databases
  // stay open because nothing was installed.
  EXPECT_EQ(rebuilt, 1);
  EXPECT_TRUE(dm.OpsConnected());

  installed = true;
  item("fmUpdate")->trigger();
  // After an install the window closes without asking the shutdown question that close() normally
  // asks, and the databases are closed.
  EXPECT_TRUE(prompter.texts().isEmpty()) << "closed without the shutdown question";
  EXPECT_FALSE(dm.OpsConnected());
}

TEST_F(MainWindowTest, IdleTimeOutClosesWorkThenAsksForANewLogin) {
  TdmOps &dm = preparedModule();
  makeWindow(allCommands());
  logIn();
  ASSERT_EQ(dm.Options().appIdleMinutes, 15);
  // Twelve ticks for each of the 15 idle minutes, 180 in all; the test shows that 180 ticks pass
  // quietly and the 181st times out.
  const int limit = 15 * 12;
  addPlant(dm, "ABC", "Abbey Creek");
  prompter.answer(MsgButton::Yes);  // create the plant/unit folder
  item("pmSelectPlant")->trigger();
  ASSERT_TRUE(dm.PlantConnected());

  // An open main window and a modal dialog represent work in progress that the time-out must
  // close.
  QMainWindow editor;
  editor.show();
  QDialog question;
  question.setModal(true);
  question.show();
  const auto ticks = [this](int n) {
    for (int i = 0; i < n; ++i) window->IdleTick();
  };

  // Input anywhere starts the count again.
  ticks(limit - 1);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // A key press to any window resets the count, so limit - 1 ticks before it and limit ticks after
  // it, 359 in all, still cause no time-out.
  QApplication::sendEvent(&editor, &key);
  ticks(limit);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(prompter.beeps(), 0);

  // The first time-out closes the open work, the dialog as cancelled.
  ticks(1);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_FALSE(question.isVisible());
  EXPECT_EQ(question.result(), QDialog::Rejected);
  EXPECT_EQ(prompter.beeps(), 1);
  // Kept so that the second time-out can be shown to open exactly one new login dialog.
  const int loginsBefore = ui.loginDialogs;

  // The next one, with nothing open, closes the session and asks who is there; the status
  // bar under the login no longer names the last user.
  QString statusDuringLogin;
  // Runs while the login dialog is being asked, capturing the status bar at that moment.
  ui.duringLogin = [&] { statusDuringLogin = status(); };
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  // With nothing left open, limit + 1 more ticks reach the second time-out.
  ticks(limit + 1);
  EXPECT_EQ(statusDuringLogin,
            "(plant not selected) | User: (Not Logged In) | Data Path: " + dm.DataPath() + " (not connected)");
  EXPECT_EQ(prompter.beeps(), 2);
  EXPECT_EQ(ui.loginDialogs, loginsBefore + 1);
  // The scripted login succeeds, so the session and the databases are open again after the
  // time-out.
  EXPECT_TRUE(dm.UserLoggedIn());
  EXPECT_TRUE(dm.OpsConnected());

  // A busy workstation is never logged out.
  dm.Busy = true;
  ticks(limit + 1);
  EXPECT_EQ(ui.loginDialogs, loginsBefore + 1);
}

TEST_F(MainWindowTest, ShutdownAsksThenSavesTheWorkstationSettings) {
  TdmOps &dm = preparedModule();
  TfrmMain &w = makeWindow(allCommands());
  logIn();
  // Unchecking the action clears MultiRecordEdit on the module at once.
  item("cmAllowStickyEdit")->setChecked(false);
  EXPECT_FALSE(dm.MultiRecordEdit);

  prompter.answer(MsgButton::Cancel);
  // Cancel keeps the window open and the session connected, and the only question asked is the
  // shutdown one.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(dm.OpsConnected());
  EXPECT_EQ(prompter.texts(), QStringList{"Shutting down Quenda 10"});

  // A plant that differs from the one prepared, so the saved values can only have come from this
  // shutdown.
  dm.SetPlant("XYZ", "2", "Xylo");
  prompter.answer(MsgButton::Ok);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(dm.OpsConnected());
  quenda::TIniOut ini;
  // The workstation settings file lies in the module's private folder.
  ini.setFileName(dm.PrivateDir() + "Quenda");
  EXPECT_EQ(ini.ReadString("Database", "PlantCode", ""), "XYZ");
  EXPECT_EQ(ini.ReadString("Database", "PlantUnit", ""), "2");
  // Flags are saved as "0" and "1".
  EXPECT_EQ(ini.ReadString("frmMain", "Multi-RecordEdit", ""), "0");
  EXPECT_EQ(ini.ReadString("frmMain", "KeyboardVerifyDeletes", ""), "1");

  // The next start restores them.
  window.reset();
  // Clears the plant so that the "XYZ" read back below can only have come from the settings file.
  dm.SetPlant("~", "1", QString());
  makeWindow(allCommands());
  EXPECT_EQ(dm.PlantCode(), "XYZ");
  EXPECT_FALSE(item("cmAllowStickyEdit")->isChecked());
  EXPECT_FALSE(dm.MultiRecordEdit);
  EXPECT_TRUE(dm.KeyboardVerifyDeletes);
}

// StartSession logs in, starts the idle timer and on the first run opens docs/index.html under
// HomeDir; a second window on the same settings opens nothing.
TEST_F(MainWindowTest, FirstRunOpensTheUserGuideOnce) {
  TdmOps &dm = preparedModule();
  makeWindow(allCommands());
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  window->StartSession();
  EXPECT_TRUE(window->idleTimer().isActive());
  EXPECT_TRUE(dm.UserLoggedIn());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(dm.HomeDir() + "docs/index.html"));

  window.reset();
  opened.clear();
  makeWindow(allCommands());
  window->StartSession();
  EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindowTest, AccountsWindowReconnectsWithoutAskingForThePath) {
  TdmOps &dm = preparedModule();
  makeWindow(allCommands());
  logIn();

  const qsizetype pathDialogs = ui.dataPathProposals.size();

  // Used for the login the window makes when it reconnects after the accounts window closes.
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  item("cmUsers")->trigger();
  EXPECT_EQ(accountWindows, 1);
  EXPECT_TRUE(dm.OpsConnected());
  // The window reconnects to the same data path without opening the path dialog again.
  EXPECT_EQ(ui.dataPathProposals.size(), pathDialogs);
}

TEST_F(MainWindowTest, FirstStartIsCentredAndHelpWithoutABrowserSaysWhereTheGuideIs) {
  preparedModule();
  TfrmMain &w = makeWindow(allCommands());
  const QRect screen = w.screen()->availableGeometry();
  // Allows up to two pixels of rounding between the window's centre and the centre of the
  // available screen area.
  EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 2);

  // An opener that fails, so both help commands must explain where the guide is, each with exactly
  // one message.
  w.openUrl = [](const QUrl &) { return false; };
  for (const char *action : {"hmContents", "hmSupport"}) {
    prompter.clear();
    item(action)->trigger();
    ASSERT_EQ(prompter.texts().size(), 1) << action;
    EXPECT_TRUE(prompter.texts()[0].startsWith("No web browser could open the user guide.")) << action;
  }
}

TEST_F(MainWindowTest, EveryMenuItemHasItsOwnAccessKey) {
  preparedModule();
  quenda::MainWindowCommands commands = allCommands();
  // Null commands get no menu entry, so these get an empty callback to make every item appear for
  // the check.
  const auto none = [](QWidget *) {};
  for (auto *command : {&commands.dbMaint, &commands.enterTests, &commands.editComponents, &commands.defineExams,
                        &commands.defineSurveillances, &commands.plotComponentExams, &commands.plotSurveillances})
    *command = none;
  makeWindow(commands);
  // Access keys only have to be unique within each menu.
  for (const char *name : {"mnuFile", "mnuPlan", "mnuTrending", "mnuConfiguration", "mnuHelp"}) {
    ASSERT_NE(item<QMenu>(name), nullptr) << name;
    QSet<QString> keys;
    for (QAction *a : item<QMenu>(name)->actions()) {
      if (a->isSeparator()) continue;
      // "&&" shows an ampersand; the key is the letter after a single one.
      const QString key = QKeySequence::mnemonic(a->text()).toString();
      EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
      // QKeySequence::mnemonic returns the Alt sequence of the marked letter, or an empty sequence
      // if there is none; an empty key or a repeat within one menu fails.
      EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
      keys.insert(key);
    }
  }
}

TEST_F(MainWindowTest, SetDataPathOnTheSamePathTriesAgainOrSaysWhy) {
  // Unlike preparedModule, this starts without a prepared data folder, so the first connect finds
  // the alias pointing at a folder that is not there.
  TdmOps &dm = makeModule();
  makeWindow(allCommands());
  const QString path = root.path() + "late/";
  quenda::storage::WriteAlias(dm.AliasFiles(), "QUENDA", path, quenda::storage::kTypeAdt);
  prompter.answer(MsgButton::No);  // not yet
  window->ConnectAndLogin(true);
  ASSERT_FALSE(dm.DataPathValid());

  // The same folder again: this time it is created and used.
  ui.dataPath(path);
  prompter.answer(MsgButton::Yes);
  item("fmSetDataPath")->trigger();
  EXPECT_TRUE(dm.DataPathValid());
  EXPECT_EQ(prompter.texts().last(), quenda::msg::k1009E);  // a new folder has no accounts yet

  // While the folder is in use, choosing it again says so and keeps the session.
  addUser(path, "ADMIN", "PW", {quenda::apMODDP});
  ui.login(std::make_pair(QString("ADMIN"), QString("PW")));
  window->ConnectAndLogin(false);
  ASSERT_TRUE(dm.OpsConnected());
  prompter.clear();
  ui.dataPath(path);
  item("fmSetDataPath")->trigger();
  // While the folder is in use, choosing it again shows exactly this one message and leaves the
  // session connected.
  EXPECT_EQ(prompter.texts(), QStringList{"The data folder [" + path + "] is already in use."});
  EXPECT_TRUE(dm.OpsConnected());
  EXPECT_TRUE(dm.UserLoggedIn());
}

} // namespace

namespace {
// A dialog holding an edit: cancelling it would ask whether to drop the changes.
class EditingDialog : public QDialog {
  Q_OBJECT
public:
  // Q_INVOKABLE makes this callable by name through the meta-object system; the idle test below
  // expects the time-out to close the dialog through it instead of reject.
  Q_INVOKABLE void closeForLogout() {
    settled = true;
    QDialog::reject();
  }
  // Only counts the request and does not close, so a close through reject would leave the dialog
  // visible and the count above zero.
  void reject() override { ++cancelQuestions; }
  bool settled = false;
  int cancelQuestions = 0;
};
} // namespace

TEST_F(MainWindowTest, IdleTimeOutLetsAnEditingDialogSettleItself) {
  TdmOps &dm = preparedModule();
  makeWindow(allCommands());
  logIn();
  ASSERT_EQ(dm.Options().appIdleMinutes, 15);
  EditingDialog options;
  options.setModal(true);
  options.show();
  // i runs from 0 to 180 inclusive, 181 ticks, which is one past the limit and so the first
  // time-out.
  for (int i = 0; i <= 15 * 12; ++i) window->IdleTick();
  EXPECT_TRUE(options.settled);
  EXPECT_EQ(options.cancelQuestions, 0);
  EXPECT_FALSE(options.isVisible());
}

#include "main_window_test.moc"
