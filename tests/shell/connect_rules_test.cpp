/*
 * Tests how the module connects to a data path and logs users in. It covers the maintenance
 * marker, the structure revision in DB.ini, updates only on local data, the default options
 * record, login retries, rights for users and the service account, password change, and a refused
 * structure repair. ShellFixture provides the module, the prompter that records every message, and
 * a ScriptedShellUi whose queued answers stand in for the login and password dialogs.
 */
#include "base/workstation.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "storage/structure_file.h"

using namespace quenda;

namespace {
// Message constants are UTF-8 C strings; converting them lets them be compared with the prompter's
// QString texts.
QString text(const char *message) { return QString::fromUtf8(message); }
} // namespace

TEST_F(ShellFixture, MaintenanceMarkerRefusesTheConnectionAndRemovesTheSemaphore) {
  TdmOps &dm = preparedModule();
  // The marker is an empty DM.TXT in the data path; only its existence is tested.
  QFile marker(dm.DataPath() + "DM.TXT");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  connect(dm);
  // Login still succeeds, but the ops database is not connected.
  EXPECT_TRUE(dm.UserLoggedIn());
  EXPECT_FALSE(dm.OpsConnected());
  EXPECT_EQ(prompter.texts().last(), text(msg::k1008));
  // The refused connection leaves no user registered as connected on the path.
  EXPECT_FALSE(AnyUserConnected(dm.DataPath()));
}

TEST_F(ShellFixture, StructureRevisionNeverGoesDown) {
  TdmOps &dm = preparedModule();
  // The revision the structure file carries is the reference for DB.ini.
  const int fileRevision = storage::ReadStructureRevision(home + "Quenda.ads");

  // A DB.ini revision newer than the file is refused with k1010.
  writeDbIni(dm.DataPath(), "Update", "Structure", fileRevision + 1);
  connect(dm);
  EXPECT_FALSE(dm.OpsConnected());
  EXPECT_EQ(prompter.texts().last(), text(msg::k1010));

  // An older DB.ini revision connects without a message and is raised to the file's. A file at 12
  // with DB.ini at 7 leaves DB.ini at 12.
  writeDbIni(dm.DataPath(), "Update", "Structure", fileRevision - 5);
  prompter.clear();
  connect(dm);
  EXPECT_TRUE(dm.OpsConnected());
  EXPECT_TRUE(prompter.texts().isEmpty());
  EXPECT_EQ(ReadIniInteger(dm.DataPath() + "DB.ini", "Update", "Structure", 0), fileRevision);
}

TEST_F(ShellFixture, OldDatabaseIsUpdatedOnlyWhereTheDataIsLocal) {
  struct Case {
    bool local;
    bool connected;
    QStringList messages;
  };
  // Local data connects and is updated silently; network data is refused with k1005 alone.
  for (const Case &c : {Case{true, true, {}}, Case{false, false, {text(msg::k1005)}}}) {
    SCOPED_TRACE(c.local ? "local" : "network");
    // Each case starts from a new module, so the first case's state cannot leak into the second.
    module.reset();
    TdmOps &dm = preparedModule();
    // The stub decides locality for any path; it captures c by reference, and c lives through the
    // loop body.
    dm.isLocalPath = [&c](const QString &) { return c.local; };
    // The copied database has an empty revision table: DB.ini says which revision it is.
    writeDbIni(dm.DataPath(), "System", "DBVersion", 0);
    dm.SetupDataPath();
    connect(dm);
    EXPECT_EQ(dm.OpsConnected(), c.connected);
    EXPECT_EQ(prompter.texts(), c.messages);
    if (c.local) {
      // The update brings the ops revision up to 1.
      EXPECT_EQ(dm.OpsRevision(), 1);
    }
    prompter.clear();
    // Removing the data path and the alias file lets the next case prepare afresh.
    QDir(dm.DataPath()).removeRecursively();
    QFile::remove(userAliasFile());
  }
}

TEST_F(ShellFixture, EmptyOptionsTableGetsExactlyOneDefaultRecord) {
  TdmOps &dm = preparedModule();
  connect(dm);
  ASSERT_TRUE(dm.OpsConnected());
  EXPECT_EQ(dm.tblOptions.recordCount(), 1);
  // The default record is stamped with the logged-in user's name.
  EXPECT_EQ(dm.tblOptions.fieldByName("MODIFIEDBY").asString(), "JSMITH");
  dm.SetOpsTablesActive(false);
  // Reopening the tables must not add a second default record.
  dm.SetOpsTablesActive(true);
  EXPECT_EQ(dm.tblOptions.recordCount(), 1);
  // The default record's idle limits are 5 and 15 minutes, with linear regression turned on.
  EXPECT_EQ(dm.Options().recordIdleMinutes, 5);
  EXPECT_EQ(dm.Options().appIdleMinutes, 15);
  EXPECT_TRUE(dm.Options().plotLinearRegression);
}

TEST_F(ShellFixture, LoginAttempts) {
  struct Case {
    const char *name;
    QList<std::optional<std::pair<QString, QString>>> attempts;
    bool result;
    int dialogs;
    QStringList messages;
  };
  const auto attempt = [](const char *u, const char *p) {
    return std::optional<std::pair<QString, QString>>(std::make_pair(QString(u), QString(p)));
  };
  const QString wrong = text(msg::kIncorrectPassword);
  // Expected dialog counts: a cancel ends at once, leaving the queued right answer unused. An
  // unknown user costs one extra dialog and one message. After five wrong passwords login stops,
  // and the sixth answer is never asked.
  const Case cases[] = {
      {"lower case name and password", {attempt("jsmith", "secret")}, true, 1, {}},
      {"cancel ends at once", {std::nullopt, attempt("JSMITH", "SECRET")}, false, 1, {}},
      {"unknown user, then right", {attempt("NOBODY", "X"), attempt("JSMITH", "SECRET")}, true, 2,
       {text(msg::kUserNotFound)}},
      {"five wrong passwords",
       {attempt("JSMITH", "A"), attempt("JSMITH", "B"), attempt("JSMITH", "C"), attempt("JSMITH", "D"),
        attempt("JSMITH", "E"), attempt("JSMITH", "SECRET")},
       false, 5, {wrong, wrong, wrong, wrong, wrong}},
  };
  TdmOps &dm = preparedModule({itCOOpn});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new UI per case clears queued answers, counts and retries.
    ui = ScriptedShellUi();
    prompter.clear();
    for (const auto &a : c.attempts) ui.login(a);
    EXPECT_EQ(dm.Login(), c.result);
    EXPECT_EQ(dm.UserLoggedIn(), c.result);
    EXPECT_EQ(ui.loginDialogs, c.dialogs);
    EXPECT_EQ(prompter.texts(), c.messages);
    // The users table is closed again whether login succeeded or failed.
    EXPECT_FALSE(dm.tblUsers.isActive());
  }

  // Each attempt is told which entry the previous one got wrong.
  ui = ScriptedShellUi();
  ui.login(attempt("NOBODY", "X"));
  ui.login(attempt("JSMITH", "WRONG"));
  ui.login(attempt("JSMITH", "SECRET"));
  EXPECT_TRUE(dm.Login());
  using Retry = ShellUi::LoginRetry;
  // The first dialog selects nothing; each later one selects the entry the previous attempt got
  // wrong.
  EXPECT_EQ(ui.retries, (std::vector<Retry>{Retry::None, Retry::UserName, Retry::Password}));
}

TEST_F(ShellFixture, RightsOfUsersAndOfTheServiceAccount) {
  TdmOps &dm = preparedModule({itCOOpn, apUUOpn});
  // Until somebody logs in every right is held, so path and maintenance commands work.
  EXPECT_TRUE(dm.HasRight(apMODDP, true));

  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  ASSERT_TRUE(dm.Login());
  struct Case {
    int right;
    bool user;
    bool service;
  };
  // The user holds only itCOOpn and apUUOpn. The service account holds rights 0 through 47 but not
  // 48, 255 or -1.
  for (const Case &c : {Case{0, false, true}, Case{itCOOpn, true, true}, Case{apUUOpn, true, true},
                        Case{gpPLIns, false, true}, Case{42, false, true}, Case{47, false, true},
                        Case{48, false, false}, Case{255, false, false}, Case{-1, false, false}}) {
    SCOPED_TRACE(c.right);
    EXPECT_EQ(dm.HasRight(c.right, true), c.user);
  }
  prompter.clear();
  // Called without the second argument, a refusal shows exactly one k2002 message.
  EXPECT_FALSE(dm.HasRight(gpPLDel));
  EXPECT_EQ(prompter.texts(), QStringList{text(msg::k2002)});

  ui.login(std::make_pair(QString("kqrvtb"), QString("roq")));
  ASSERT_TRUE(dm.Login());
  // The service account logs in without counting as a logged-in user, and its name is upper-cased.
  EXPECT_FALSE(dm.UserLoggedIn());
  EXPECT_EQ(dm.UserName(), "KQRVTB");
  for (const Case &c : {Case{0, false, true}, Case{42, false, true}, Case{47, false, true},
                        Case{48, false, false}, Case{gpPLDel, false, true}})
    EXPECT_EQ(dm.HasRight(c.right, true), c.service) << c.right;
}

TEST_F(ShellFixture, EmptyUsersTableRefusesEvenTheServiceAccount) {
  // A module with no prepared data. The Yes answers the setup prompt, which leaves the users table
  // empty.
  TdmOps &dm = makeModule();
  prompter.answer(MsgButton::Yes);
  ASSERT_TRUE(dm.SetupDataPath());
  prompter.clear();
  ui.login(std::make_pair(QString("KQRVTB"), QString("ROQ")));
  // With no users, login fails before any dialog opens, even for the service account.
  EXPECT_FALSE(dm.Login());
  EXPECT_EQ(ui.loginDialogs, 0);
  EXPECT_EQ(prompter.texts(), QStringList{text(msg::k1009E)});
}

TEST_F(ShellFixture, ChangePasswordVerifiesTheOldOne) {
  TdmOps &dm = preparedModule();
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  ASSERT_TRUE(dm.Login());

  ui.changePassword(std::make_pair(QString("WRONG"), QString("NEWPW")));
  dm.ChangePassword();
  // The caption names the logged-in user.
  EXPECT_EQ(ui.changeCaption, "Change Password - User: JSMITH");
  EXPECT_EQ(prompter.texts().last(), text(msg::kOldPasswordWrong));

  // The old password matches without regard to case; an empty new password is refused.
  ui.changePassword(std::make_pair(QString("secret"), QString("")));
  dm.ChangePassword();
  EXPECT_EQ(prompter.texts().last(), text(msg::kEmptyNewPassword));

  ui.changePassword(std::make_pair(QString("secret"), QString("newpw")));
  dm.ChangePassword();
  EXPECT_EQ(prompter.texts().last(), text(msg::kPasswordChanged));

  ui.loginDialogs = 0;
  // The old password no longer works, and the new one matches in upper case, so two dialogs are
  // shown.
  ui.login(std::make_pair(QString("JSMITH"), QString("SECRET")));
  ui.login(std::make_pair(QString("JSMITH"), QString("NEWPW")));
  EXPECT_TRUE(dm.Login());
  EXPECT_EQ(ui.loginDialogs, 2);
}

TEST_F(ShellFixture, RefusedStructureRepairSaysWhyAndKeepsTheData) {
  TdmOps &dm = preparedModule();
  connect(dm);
  ASSERT_TRUE(dm.OpsConnected());
  const QString company = dm.tblOptions.fieldByName("CONAME").asString();
  dm.CloseDatabases();

  // A structure file that narrows the company name below the stored one.
  QFile file(home + "Quenda.ads");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString structure = QString::fromUtf8(file.readAll());
  file.close();
  // Narrows CONAME from 60 to 5 characters, shorter than the stored company name, so the repair
  // would lose data.
  structure.replace("FIELD CONAME|CHARACTER|60|0;", "FIELD CONAME|CHARACTER|5|0;");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(structure.toUtf8());
  file.close();

  prompter.clear();
  connect(dm);
  EXPECT_FALSE(dm.OpsConnected());
  // Exactly one message, naming the table and field that blocked the repair.
  ASSERT_EQ(prompter.texts().size(), 1);
  const QString shown = prompter.texts().first();
  EXPECT_TRUE(shown.startsWith(text(msg::k1003))) << shown.toStdString();
  EXPECT_TRUE(shown.contains("OPTIONS.ADT")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("CONAME")) << shown.toStdString();

  // A separate connection confirms the stored company name survived unchanged.
  db::Connection check;
  check.setPath(dm.DataPath());
  check.connectDatabase();
  db::Table options(check, "OPTIONS.ADT");
  options.open();
  EXPECT_EQ(options.fieldByName("CONAME").asString(), company);
}
