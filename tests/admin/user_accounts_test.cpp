/*
 * Tests the user name helpers and the user accounts window. UsersWindowTest creates a fresh data
 * folder and builds a new TfrmUsers on each open(). open() gives the window the factory
 * administrator hash and a password question that takes answers from a list. The tests insert,
 * edit and post users through the window's navigator, answering its prompts through the fixture's
 * prompter. They check the stored fields and the prompt texts, and after closing the window they
 * often log in through the module to check the rights that were granted.
 */
#include "admin/user_names.h"
#include "admin/windows/frm_users.h"
#include "db/connection.h"
#include "shell/messages.h"
#include "shell/program_config.h"
#include "shell/shell_fixture.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_inspector.h"
#include "widgets/db_navigator.h"
#include <QLineEdit>
#include <QPushButton>

using namespace quenda;
using widgets::NavButton;

namespace {
// Message constants are UTF-8 byte strings; this turns them into QString for comparison with the
// prompter's texts.
QString text(const char *message) { return QString::fromUtf8(message); }
} // namespace

TEST(UserNames, EntriesAreTrimmedAndUpperCasedAndGiveTheInitialPassword) {
  // Leading and trailing whitespace, including tabs and line breaks, is trimmed and the name is
  // upper-cased; inner spaces stay, and whitespace alone gives an empty name.
  EXPECT_EQ(admin::NormalizeUserName("  jsmith \t"), "JSMITH");
  EXPECT_EQ(admin::NormalizeUserName(" \r\n"), "");
  EXPECT_EQ(admin::NormalizeUserName("mc coy"), "MC COY");
  // The initial password is derived from the name alone, so these expected values stay fixed for
  // these names.
  EXPECT_EQ(admin::InitialPassword("JSMITH"), "74J83S");
  EXPECT_EQ(admin::InitialPassword("Q"), "81Q");
}

// A fresh data folder and the accounts window over it, its password prompt answered from a
// list (an empty list is Cancel).
class UsersWindowTest : public ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    dm = &makeModule();
    // Yes answers the question about creating the data folder; the prompter is then cleared so
    // each test sees only its own prompts.
    prompter.answer(MsgButton::Yes);  // create the data folder
    ASSERT_TRUE(dm->SetupDataPath());
    prompter.clear();
  }
  void TearDown() override {
    // The window is destroyed before the base fixture's teardown runs.
    form.reset();
    ShellFixture::TearDown();
  }

  // Returns whether OpenUserAdmin admitted the user. Each call replaces the window. Answers are
  // taken from the front of the list, and an empty list answers nullopt, which counts as Cancel.
  bool open(const QStringList &passwords = {"sysadmin"}) {
    form = std::make_unique<TfrmUsers>();
    form->setDataFolder(dm->DataPath());
    form->accounts().setFactoryAdminHash(ProgramConfig::read(home).factoryAdminPasswordHash);
    typed = passwords;
    form->accounts().setPasswordQuestion([this]() -> std::optional<QString> {
      if (typed.isEmpty()) return std::nullopt;
      return typed.takeFirst();
    });
    return form->OpenUserAdmin();
  }
  void closeForm() { form.reset(); }

  db::Table &users() { return form->accounts().tblUsers; }
  QString field(const QString &name) { return users().fieldByName(name).asString(); }
  void nav(NavButton button) { form->findChild<widgets::DbNavigator *>("navUsers")->click(button); }
  void newUser(const QString &entry) {
    // The name is queued before Insert because the insert asks for the user name straight away.
    prompter.answerInput(entry);
    nav(NavButton::Insert);
  }
  void press(const char *button) { form->findChild<QPushButton *>(button)->click(); }
  widgets::DbCheckBox *check(const QString &fieldName) {
    // qobject_cast gives null when the inspector's editor for that field is not of this widget
    // type.
    return qobject_cast<widgets::DbCheckBox *>(form->inspector("diIT")->editorFor(fieldName));
  }
  widgets::DbComboBox *letter(const QString &fieldName) {
    return qobject_cast<widgets::DbComboBox *>(form->inspector("diIT")->editorFor(fieldName));
  }
  void setAdminFlag(const QString &user) {
    db::Connection connection;
    connection.setPath(dm->DataPath());
    connection.connectDatabase();
    // The admin flag is set directly in the database through a separate connection, outside the
    // window.
    connection.exec("UPDATE QUENDAPS SET ADMIN = 1 WHERE USERNAME = ?", {user});
  }

  TdmOps *dm = nullptr;
  std::unique_ptr<TfrmUsers> form;
  QStringList typed;
};

TEST_F(UsersWindowTest, NewUserGetsTheInitialPasswordAndLogsInWithTheRightsGranted) {
  ASSERT_TRUE(open());
  newUser("  jsmith ");
  ASSERT_EQ(users().state(), db::DatasetState::Browse);
  EXPECT_EQ(field("USERNAME"), "JSMITH");
  // PASSWORD holds a value checked with VerifyPassword, not the plain initial password.
  EXPECT_TRUE(VerifyPassword(field("PASSWORD"), "74J83S"));
  // The administrator is told what to pass on.
  ASSERT_FALSE(prompter.texts().isEmpty());
  EXPECT_TRUE(prompter.texts().last().startsWith("User JSMITH has been created. Initial password: 74J83S\n"))
      << prompter.texts().last().toStdString();
  // A new user starts with no component rights, which the group letter shows as "N".
  EXPECT_EQ(field("ITCO_Modify"), "N");

  nav(NavButton::Edit);
  // Choosing "(All)" grants the whole component group, so after login a right that was never
  // ticked, such as itCOBat, is granted, while rights of another group are not.
  letter("ITCO_Modify")->activated(0);  // "(All)"
  check("itCOOpn")->click();
  nav(NavButton::Post);
  EXPECT_EQ(users().state(), db::DatasetState::Browse);
  closeForm();

  // ui.login queues the credentials that dm->Login asks for.
  ui.login(std::make_pair(QString("JSMITH"), QString("74J83S")));
  ASSERT_TRUE(dm->Login());
  EXPECT_TRUE(dm->HasRight(itCOOpn, true));
  EXPECT_TRUE(dm->HasRight(itCOBat, true));
  EXPECT_FALSE(dm->HasRight(itEXIns, true));
}

TEST_F(UsersWindowTest, NewPasswordTypedWhileEditingReplacesTheStoredOne) {
  ASSERT_TRUE(open());
  newUser("ann");
  nav(NavButton::Edit);
  auto *password = form->findChild<QLineEdit *>("edtPassword");
  // While editing, the password is typed in clear text. After Post the field is emptied and masked
  // again, and the entry is stored in upper case.
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  password->setText("fresh1");
  nav(NavButton::Post);
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(VerifyPassword(field("PASSWORD"), "FRESH1"));
  EXPECT_FALSE(VerifyPassword(field("PASSWORD"), admin::InitialPassword("ANN")));
}

TEST_F(UsersWindowTest, GroupLettersFollowTheRightsAndTheRightsFollowTheLetters) {
  ASSERT_TRUE(open());
  newUser("ann");
  nav(NavButton::Edit);
  const QStringList components = {"itCOIns", "itCOMod", "itCORem", "itCODel", "itCOBat"};
  // The letter follows the checks: all five component rights give "A", losing one gives "S", and
  // none gives "N".
  for (const QString &right : components) check(right)->click();
  EXPECT_EQ(field("ITCO_Modify"), "A");
  EXPECT_EQ(letter("ITCO_Modify")->currentText(), "(All)");
  check("itCORem")->click();
  EXPECT_EQ(field("ITCO_Modify"), "S");
  for (const QString &right : components)
    if (check(right)->isChecked()) check(right)->click();
  EXPECT_EQ(field("ITCO_Modify"), "N");

  const QStringList exams = {"itEXIns", "itEXMod", "itEXDel"};
  check("itEXMod")->click();
  letter("ITEX_Modify")->activated(1);  // "(Selected)" leaves the rights as they are
  EXPECT_TRUE(users().fieldByName("itEXMod").asBoolean());
  letter("ITEX_Modify")->activated(0);  // "(All)"
  for (const QString &right : exams) EXPECT_TRUE(check(right)->isChecked()) << right.toStdString();
  letter("ITEX_Modify")->activated(2);  // "(None)"
  for (const QString &right : exams) EXPECT_FALSE(users().fieldByName(right).asBoolean());
  EXPECT_EQ(field("ITEX_Modify"), "N");
}

TEST_F(UsersWindowTest, FactoryPasswordAdmitsUntilChangedAndTheKeySurvivesClearingDefaults) {
  // After five wrong answers the window stops asking, so the correct sixth answer is never used.
  // Each wrong answer gives a message and a beep, and the users table stays disconnected.
  EXPECT_FALSE(open({"WRONG", "WRONG", "WRONG", "WRONG", "WRONG", "sysadmin"}));
  EXPECT_EQ(prompter.texts(), QStringList(5, text(msg::kIncorrectPassword)));
  EXPECT_EQ(prompter.beeps(), 5);
  EXPECT_FALSE(form->accounts().adcUsers.isConnected());
  EXPECT_FALSE(open({}));  // Cancel

  ASSERT_TRUE(open({"WRONG", "sysadmin"}));
  prompter.clear();
  // The three queued answers serve the three presses below in order: a wrong old password, an
  // empty new one, and a valid change.
  ui.changePassword(std::make_pair(QString("WRONG"), QString("x")));
  ui.changePassword(std::make_pair(QString("sysadmin"), QString("")));
  ui.changePassword(std::make_pair(QString("sysadmin"), QString("Plant7")));
  press("btnChangePswd");
  press("btnChangePswd");
  press("btnChangePswd");
  EXPECT_EQ(ui.changeCaption, "Change Administrator Password");
  EXPECT_EQ(prompter.texts(), QStringList({text(msg::kOldPasswordWrong), text(msg::kEmptyNewPassword),
                                           text(msg::kPasswordChanged)}));

  // Saved defaults cleared again: the new password still guards the window.
  newUser("ann");
  prompter.answer(MsgButton::Yes);
  press("btnSaveDefault");
  ASSERT_TRUE(form->findChild<QPushButton *>("btnClearDef")->isEnabled());
  prompter.answer(MsgButton::Yes);
  press("btnClearDef");
  EXPECT_FALSE(form->accounts().DefaultsSaved());
  // Clearing the defaults still leaves one row in the defaults table, and the later opens show
  // that it still admits with the changed password.
  EXPECT_EQ(form->accounts().tblDefaults.recordCount(), 1);
  closeForm();

  // The factory password is now refused, and the changed one admits when typed in capitals.
  EXPECT_FALSE(open({"SYSADMIN"}));
  EXPECT_TRUE(open({"PLANT7"}));
}

TEST_F(UsersWindowTest, SavedDefaultsAreOfferedToNewUsers) {
  ASSERT_TRUE(open());
  newUser("ann");
  nav(NavButton::Edit);
  // "(All)" on the ITTT group is posted and then saved as the defaults for new users.
  letter("ITTT_Modify")->activated(0);
  nav(NavButton::Post);
  prompter.answer(MsgButton::Yes);
  press("btnSaveDefault");

  // Yes to assigning the defaults copies the saved group to the new user; the other groups stay
  // off.
  prompter.answer(MsgButton::Yes);  // assign the defaults
  newUser("bob");
  EXPECT_EQ(field("USERNAME"), "BOB");
  EXPECT_TRUE(users().fieldByName("itTTDel").asBoolean());
  EXPECT_EQ(field("ITTT_Modify"), "A");
  EXPECT_FALSE(users().fieldByName("itCOOpn").asBoolean());
}

TEST_F(UsersWindowTest, OnlyOrdinaryAccountsCanBeDeleted) {
  // Both accounts are added directly to the data folder, and only ROOT is given the admin flag.
  ShellFixture::addUser(dm->DataPath(), "ROOT", "X", {});
  ShellFixture::addUser(dm->DataPath(), "TEMP", "X", {});
  setAdminFlag("ROOT");
  ASSERT_TRUE(open());
  for (const QString name : {"ROOT", "TEMP"}) {
    prompter.clear();
    ASSERT_TRUE(users().findKey({name}));
    prompter.answer(MsgButton::Yes);  // the erase warning
    nav(NavButton::Delete);
    // refresh re-reads the table, so findKey sees what is actually stored after the delete.
    users().refresh();
    const bool admin = name == "ROOT";
    EXPECT_EQ(users().findKey({name}), admin) << name.toStdString();
    // Deleting the admin account is refused with this message as the first prompt, while the
    // ordinary account is removed.
    EXPECT_EQ(prompter.texts().first() == "This user cannot be deleted!", admin);
  }
}

TEST_F(UsersWindowTest, DuplicateNameAsksForAnotherOne) {
  ShellFixture::addUser(dm->DataPath(), "JSMITH", "X", {});
  struct Case {
    std::optional<QString> answer;
    db::DatasetState state;
    int users;
  };
  // Three answers to the duplicate prompt are tried. A new name stores a second user. Cancel
  // leaves one user and returns to browsing. A blank entry leaves the record in Insert, and the
  // test cancels it.
  for (const Case &c : {Case{"jdoe", db::DatasetState::Browse, 2}, Case{std::nullopt, db::DatasetState::Browse, 1},
                        Case{" ", db::DatasetState::Insert, 1}}) {
    SCOPED_TRACE(c.answer.value_or("(cancel)").toStdString());
    ASSERT_TRUE(open());
    prompter.clear();
    prompter.answerInput("jsmith");
    prompter.answerInput(c.answer);
    nav(NavButton::Insert);
    // Only a stored account is announced, under the name it was finally stored with.
    ASSERT_EQ(prompter.questions().size(), c.answer == "jdoe" ? 3u : 2u);
    if (c.answer == "jdoe") {
      EXPECT_TRUE(prompter.texts().last().contains("Initial password: 74J68D"));
    }
    // The second question is the duplicate prompt. It is pre-filled with the normalized first
    // entry and comes with a single beep.
    const auto &question = prompter.questions()[1];
    EXPECT_EQ(question.caption, "Duplicate Username");
    EXPECT_EQ(question.text, "Please enter a unique Username");
    EXPECT_EQ(question.initial, "JSMITH");
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(users().state(), c.state);
    if (c.state == db::DatasetState::Insert) users().cancel();
    EXPECT_EQ(users().recordCount(), c.users);
    if (c.answer == "jdoe") {
      ASSERT_TRUE(users().findKey({"JDOE"}));
      EXPECT_TRUE(VerifyPassword(field("PASSWORD"), "74J68D"));
      // The stored user is deleted so the next case again starts with just one user.
      users().deleteRecord();
    }
    closeForm();
  }
}

TEST_F(UsersWindowTest, UserNameEntryTakesNoMoreThanTheFieldHolds) {
  ASSERT_TRUE(open());
  prompter.clear();
  newUser("abcdefghijklmnopqrstuvwxyz");
  ASSERT_FALSE(prompter.questions().empty());
  // The name question limits input to 15 characters, so a 26-letter entry is stored as its first
  // 15 letters, upper-cased.
  EXPECT_EQ(prompter.questions()[0].maxLength, 15);
  EXPECT_EQ(users().state(), db::DatasetState::Browse);
  EXPECT_EQ(field("USERNAME"), "ABCDEFGHIJKLMNO");
}

TEST_F(UsersWindowTest, AllRightsGrantsEveryRightAtOnce) {
  ASSERT_TRUE(open());
  newUser("first");
  // All Rights is disabled while browsing and becomes usable once the record is being edited.
  EXPECT_FALSE(form->findChild<QPushButton *>("btnAllRights")->isEnabled());
  nav(NavButton::Edit);
  press("btnAllRights");
  nav(NavButton::Post);
  EXPECT_EQ(field("ITCO_Modify"), "A");
  closeForm();

  ui.login(std::make_pair(QString("FIRST"), admin::InitialPassword("FIRST")));
  ASSERT_TRUE(dm->Login());
  // Right numbers run from 1 to kRightFieldCount, and the login must grant each one.
  for (int right = 1; right <= kRightFieldCount; ++right) EXPECT_TRUE(dm->HasRight(right, true)) << right;
}

// Two administrators, each with the accounts window open on the same data folder, create the
// same user: the second is asked for another name.
TEST_F(UsersWindowTest, TheSameNameFromTwoWorkstationsIsStoredOnce) {
  ASSERT_TRUE(open());
  // A second window is opened on the same data folder, with a password question that always gives
  // the same answer, as a second workstation would.
  TfrmUsers other;
  other.setDataFolder(dm->DataPath());
  other.accounts().setFactoryAdminHash(ProgramConfig::read(home).factoryAdminPasswordHash);
  other.accounts().setPasswordQuestion([] { return std::optional<QString>("sysadmin"); });
  ASSERT_TRUE(other.OpenUserAdmin());

  newUser("jdoe");
  prompter.clear();
  prompter.answerInput("jdoe");
  prompter.answerInput(std::nullopt);
  // The second window's insert finds the name already stored by the first. Cancelling the
  // duplicate prompt leaves one record in both windows' tables.
  other.findChild<widgets::DbNavigator *>("navUsers")->click(NavButton::Insert);
  ASSERT_EQ(prompter.questions().size(), 2u);
  EXPECT_EQ(prompter.questions()[1].caption, "Duplicate Username");
  EXPECT_EQ(users().recordCount(), 1);
  EXPECT_EQ(other.accounts().tblUsers.recordCount(), 1);
}
