/*
 * Tests the update dialog on its program and reports tabs, the SOCKS proxy setup dialog, and where
 * the proxy password is kept. The fixture connects a prepared module and creates one set of
 * session proxy passwords. It opens each TdlgPatch with startProgram replaced by a recorder, so an
 * install only records its command line. The tests drive the dialog by clicking named buttons and
 * follow its state(). The values seen here are 0 (idle), 1 (checking), 2 (update found), 3 (up to
 * date), 4 (downloading) and 5 (file received). The asynchronous steps are awaited with QTRY
 * macros for up to 20 seconds.
 */
#include "admin/report_update.h"
#include "admin/update_transfer.h"
#include "admin/windows/dlg_patch.h"
#include "admin/windows/dlg_socks.h"
#include "base/ini_out.h"
#include "shell/windows/application_title.h"
#include "update_fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace quenda;

namespace {

// This one name is used both in the published description and as the published file, so the offer
// and the download refer to the same package.
constexpr char kPackage[] = "quenda_10.0.4_amd64.deb";

class UpdateDialogTest : public UpdateFixture {
public:
  void SetUp() override {
    UpdateFixture::SetUp();
    dm = &preparedModule({apUUOpn});
    connect(*dm);
    // The same ProxyPasswords object is passed to every dialog a test opens, so reopened dialogs
    // share what an earlier one stored in it.
    passwords = makeSessionProxyPasswords();
  }

  std::unique_ptr<TdlgPatch> openDialog(TdlgPatch::Tab tab = TdlgPatch::ProgramTab) {
    auto dialog = std::make_unique<TdlgPatch>(*dm, *passwords);
    dialog->setTab(tab);
    // Records "program args" and reports success, so no package installer is ever launched.
    dialog->startProgram = [this](const QString &program, const QStringList &args, const QString &) {
      started << program + ' ' + args.join(' ');
      return true;
    };
    dialog->show();
    return dialog;
  }

  // These helpers look up children by object name; findChild gives null for an unknown name, so a
  // misspelt name crashes the test instead of failing it.
  static QString text(TdlgPatch &d, const char *label) { return d.findChild<QLabel *>(label)->text(); }
  static QPushButton *button(TdlgPatch &d, const char *name) { return d.findChild<QPushButton *>(name); }
  static void click(TdlgPatch &d, const char *name) { QTest::mouseClick(button(d, name), Qt::LeftButton); }

  TdmOps *dm = nullptr;
  std::unique_ptr<ProxyPasswords> passwords;
  QStringList started;
};

} // namespace

TEST_F(UpdateDialogTest, AProgramUpdateIsFoundFetchedAndHandedToThePackageInstaller) {
  // The package is 200 × 1024 bytes, so both the offer and the final progress line read 200 KB.
  const QByteArray package(200 * 1024, 'p');
  publish(kProgramDescription, ProgramDescription(4, kPackage, "200"));
  publish(kPackage, package);
  startServer();

  auto dialog = openDialog();
  EXPECT_EQ(dialog->windowTitle(), "Update Quenda 10");
  EXPECT_EQ(text(*dialog, "lblCurrent"), "You are currently running version 10.03");
  // Before any check the dialog is idle: Get and Reset are disabled and Abort is hidden.
  EXPECT_EQ(dialog->state(), 0);
  EXPECT_FALSE(button(*dialog, "btnGet")->isEnabled());
  EXPECT_FALSE(button(*dialog, "btnReset")->isEnabled());
  EXPECT_TRUE(button(*dialog, "btnAbort")->isHidden());

  click(*dialog, "btnCheck");
  // The click moves to state 1 at once; the answer from the server arrives later and is awaited on
  // the next lines.
  EXPECT_EQ(dialog->state(), 1);
  EXPECT_EQ(text(*dialog, "lblCheck"), "Checking for updates...");
  EXPECT_TRUE(button(*dialog, "btnAbort")->isVisible());
  EXPECT_FALSE(button(*dialog, "btnClose")->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 2, 20000);
  EXPECT_EQ(text(*dialog, "lblCheck"), "A new version is available: 10.04 (200 KB)");
  EXPECT_TRUE(button(*dialog, "btnGet")->isEnabled());
  EXPECT_TRUE(dialog->findChild<QStatusBar *>("StatusBar1")->currentMessage().startsWith("2"));

  QStringList progress;
  // The label is captured on every received signal of the transfer, so the last entry shows the
  // progress text after the final chunk.
  QObject::connect(dialog->findChild<UpdateTransfer *>(), &UpdateTransfer::received, dialog.get(),
                   [&] { progress << text(*dialog, "lblDownload"); });
  click(*dialog, "btnGet");
  EXPECT_EQ(dialog->state(), 4);
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 5, 20000);
  EXPECT_EQ(progress.last(), "Downloading update... (200KB of 200KB)");
  EXPECT_EQ(text(*dialog, "lblDownload"), "Update file received: quenda_10.0.4_amd64.deb");
  EXPECT_EQ(text(*dialog, "lblPatchLocation"), "This file is located at: " + dm->UpdatePath());
  EXPECT_TRUE(button(*dialog, "btnInstallNow")->isEnabled());
  // Destroying the dialog ends this session; the downloaded file stays in the update folder.
  dialog.reset();

  // Reopened later: the file received is offered at once, without the server.
  server.reset();
  dialog = openDialog();
  // The dialog opens directly in state 5 because it finds the received file while the server is
  // already gone.
  EXPECT_EQ(dialog->state(), 5);
  EXPECT_EQ(text(*dialog, "lblDownload"), "Update file received: quenda_10.0.4_amd64.deb");

  prompter.answer(MsgButton::No);  // not now: the command is shown instead
  click(*dialog, "btnInstallNow");
  // The install command names a copy under the private folder, not the file in the update folder.
  const QString copy = dm->PrivateDir() + "Updates/" + kPackage;
  EXPECT_EQ(prompter.texts(), (QStringList{"Quenda 10 will be shut down while the udpate is being installed. Ok to proceed?",
                                           "To install the update, shut down Quenda 10 then run the command \"sudo "
                                           "apt-get install " + copy + "\"."}));
  // Answering No to the shut-down question shows the manual command, rejects the dialog and starts
  // nothing.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(started.isEmpty());

  dialog = openDialog();
  prompter.clear();
  prompter.answer(MsgButton::Yes);
  click(*dialog, "btnInstallNow");
  // With Yes, the recorded command runs the package installer through pkexec with -y on the copy.
  EXPECT_EQ(started, QStringList{"pkexec apt-get install -y " + copy});
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(UpdateDialogTest, TheRunningVersionOrAnUnsignedFileOffersNothing) {
  // Release 3 equals the running 10.0.3, so the check ends in state 3 and Get stays disabled.
  publish(kProgramDescription, ProgramDescription(3));
  startServer();
  auto dialog = openDialog();
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 3, 20000);
  EXPECT_EQ(text(*dialog, "lblCheck"), "You have the most recent version");
  EXPECT_FALSE(button(*dialog, "btnGet")->isEnabled());

  // A package changed in the update folder after its download is not installed.
  publish(kProgramDescription, ProgramDescription(4));
  publish(kPackage, "package");
  // Reset returns the dialog to idle so that Check can run again against the new description.
  click(*dialog, "btnReset");
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 2, 20000);
  click(*dialog, "btnGet");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 5, 20000);
  dialog.reset();
  // Appending bytes after the download breaks the file's signature. The next dialog checks the
  // file on opening, deletes it, says so once and starts idle.
  QFile file(dm->UpdatePath() + kPackage);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("and a little more");
  file.close();
  prompter.clear();
  dialog = openDialog();
  EXPECT_EQ(dialog->state(), 0);
  EXPECT_EQ(prompter.texts(), QStringList{"The file [quenda_10.0.4_amd64.deb] does not carry a valid Tarnwick signature. "
                                          "It has been deleted; nothing from it will be installed."});
  EXPECT_FALSE(QFile::exists(dm->UpdatePath() + kPackage));
}

TEST_F(UpdateDialogTest, AStalledServerTimesOutAndAbortStops) {
  publish(kProgramDescription, ProgramDescription(4));
  // The stall argument names the description, so the server stops answering on that file and the
  // check has to time out.
  startServer(false, kProgramDescription);
  auto dialog = openDialog();
  // A one-second limit keeps the time-out quick, and the message repeats this number of seconds.
  dialog->server().timeoutSeconds = 1;
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 0, 20000);
  EXPECT_EQ(prompter.texts(), QStringList{"The server has not responded in 1 seconds. Transfer has been terminated. "
                                          "Please try again later."});

  prompter.clear();
  click(*dialog, "btnCheck");
  // The abort must happen while the check is still running, so the test stops here if state 1 was
  // not reached.
  ASSERT_EQ(dialog->state(), 1);
  click(*dialog, "btnAbort");
  EXPECT_EQ(dialog->state(), 0);
  EXPECT_TRUE(button(*dialog, "btnCheck")->isEnabled());
  // The next check waits for the stopped transfer to end; what that one would still say is
  // not shown, so only the new check's time-out is.
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 0, 20000);
  // Only the second check's time-out message is counted; the aborted transfer adds none.
  EXPECT_EQ(prompter.texts().size(), 1);
}

TEST_F(UpdateDialogTest, AReportUpdateIsCheckedAgainstTheRequiredVersionAndInstalled) {
  // Made from the program folder's own reports: the merge adds nothing new, but the date is stored.
  db::Connection core;
  core.setPath(home + "CoreData/");
  core.connectDatabase();
  // The zip is packed from the program folder's own CoreData reports and then signed with the
  // fixture's trusted key.
  PackReportUpdate(core, serverFile("StdReports-2030.zip"));
  core.disconnectDatabase();
  WriteSignatureFile(serverFile("StdReports-2030.zip"), keys.secretKey);
  // The description has an old Generic entry and the installation's own entry; the own entry also
  // carries a required version 10.0.release.
  const auto description = [](int release) {
    return QString("[Generic]\r\nRevDate=01/01/2029\r\nFileName=old.zip\r\nSizeKB=1\r\n"
                   "[acme]\r\nRevDate=03/15/2030\r\nFileName=StdReports-2030.zip\r\nSizeKB=12\r\n"
                   "MajVer=10\r\nMinVer=0\r\nRelease=%1\r\n").arg(release).toUtf8();
  };
  // Release 9 requires version 10.09, which is newer than the running 10.03. Get is refused with a
  // message and the dialog stays in state 2.
  publish(kReportsDescription, description(9));
  startServer();

  auto dialog = openDialog(TdlgPatch::ReportsTab);
  EXPECT_EQ(text(*dialog, "lblCurrent"), "Most recent Reports update: (unknown)");
  EXPECT_EQ(button(*dialog, "btnInstallNow")->text(), "Install Reports update.");
  EXPECT_TRUE(button(*dialog, "btnInstallLater")->isHidden());
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 2, 20000);
  EXPECT_EQ(text(*dialog, "lblCheck"), "An update is available: 03/15/2030 (12 KB)");
  click(*dialog, "btnGet");
  EXPECT_EQ(prompter.texts(), QStringList{"You must update to Quenda version 10.09 before installing this report update."});
  EXPECT_EQ(dialog->state(), 2);

  // Release 3 matches the running version, so the same offer can now be fetched.
  publish(kReportsDescription, description(3));
  click(*dialog, "btnReset");
  click(*dialog, "btnCheck");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 2, 20000);
  click(*dialog, "btnGet");
  QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), 5, 20000);
  prompter.clear();
  // The two answers are used in order: Yes to installing, then No to replacing reports that have
  // been revised.
  prompter.answer(MsgButton::Yes);
  prompter.answer(MsgButton::No);
  click(*dialog, "btnInstallNow");
  EXPECT_EQ(prompter.texts(), (QStringList{"Install reports update?", "Do you want replace existing reports that have been revised?"}));
  EXPECT_EQ(dialog->findChild<QStatusBar *>("StatusBar1")->currentMessage(), "Reports update completed!");
  // The date of the own section is stored as the installed report date and shown at once on the
  // tab.
  EXPECT_EQ(InstalledReportDate(*dm), QDate(2030, 3, 15));
  EXPECT_EQ(text(*dialog, "lblCurrent"), "Most recent Reports update: 03/15/2030");
}

TEST_F(UpdateDialogTest, SetupEnablesTheLoginOnlyForSocks5AndStopsAtABadPort) {
  // The values are, in order, address, port, SOCKS version, user code and password, starting with
  // version 4.
  ProxySettings settings{"", 1080, 4, "", ""};
  TdlgSOCKS setup(settings);
  auto *use = setup.findChild<QCheckBox *>("chkUseProxy");
  auto *version = setup.findChild<QComboBox *>("cbxSocksVersion");
  auto *address = setup.findChild<QLineEdit *>("edtPSAddress");
  auto *port = setup.findChild<QLineEdit *>("edtPSPort");
  auto *password = setup.findChild<QLineEdit *>("edtPSPassword");
  auto *user = setup.findChild<QLineEdit *>("edtPSUser");
  EXPECT_FALSE(use->isChecked());
  EXPECT_FALSE(address->isEnabled());
  use->setChecked(true);
  EXPECT_TRUE(address->isEnabled());
  EXPECT_EQ(version->currentText(), "Socks 4");
  EXPECT_FALSE(password->isEnabled());
  EXPECT_FALSE(user->isEnabled());
  // Index 1 is SOCKS 5; the user and password fields are enabled only for that version.
  version->setCurrentIndex(1);
  EXPECT_TRUE(password->isEnabled());
  EXPECT_TRUE(user->isEnabled());

  address->setText("proxy.plant.local");
  port->setText("10x80");
  password->setText("pw");
  user->setText("jsmith");
  // The port "10x80" is not an integer, so accept shows the message and the dialog stays open.
  // Address and version have already been copied into settings, while the port and the user code
  // are still unchanged.
  setup.accept();
  EXPECT_EQ(prompter.texts(), QStringList{"'10x80' is not a valid integer value"});
  EXPECT_EQ(setup.result(), 0);
  EXPECT_EQ(settings.address, "proxy.plant.local");
  EXPECT_EQ(settings.version, 5);
  EXPECT_EQ(settings.port, 1080);
  EXPECT_EQ(settings.userCode, "");

  port->setText("1081");
  setup.accept();
  EXPECT_EQ(setup.result(), QDialog::Accepted);
  EXPECT_EQ(settings.port, 1081);
  EXPECT_EQ(settings.userCode, "jsmith");
  EXPECT_EQ(settings.password, "pw");
}

TEST_F(UpdateDialogTest, TheProxyPasswordStaysOutOfTheSettingsFile) {
  {
    auto dialog = openDialog();
    // Assigning proxy() and letting the dialog close at the end of the scope saves the proxy
    // settings. The file then holds the user code but not the password.
    dialog->proxy() = {"127.0.0.1", 1081, 5, "jsmith", "proxy-secret"};
  }
  QFile settings(dm->WorkstationSettings().FileName());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QString stored = QString::fromUtf8(settings.readAll());
  EXPECT_TRUE(stored.contains("PSUserCode=jsmith"));
  EXPECT_FALSE(stored.contains("proxy-secret"));
  // ... but this run still knows it.
  auto dialog = openDialog();
  // The reopened dialog gets the password back from the shared session passwords, not from the
  // settings file.
  EXPECT_EQ(dialog->proxy().password, "proxy-secret");
  EXPECT_EQ(dialog->proxy().port, 1081);
  EXPECT_EQ(dialog->proxy().version, 5);
}
