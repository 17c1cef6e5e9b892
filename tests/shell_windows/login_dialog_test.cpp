/*
 * Tests of the login and change-password dialogs: labels and mnemonics, upper-casing of typed
 * text, masking of the passwords, and the checks the change-password dialog runs when OK is
 * pressed. The helpers find each entry by its object name and report a missing one as a test
 * failure. The change-password tests install a scripted prompter, so the refusal messages can be
 * read back afterwards.
 */
#include "base/scripted_prompter.h"
#include "shell/windows/dlg_login.h"
#include "shell/windows/dlg_new_password.h"
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace quenda;

namespace {

// A missing entry fails the test but still returns null, so the caller must not go on using it.
QLineEdit *edit(QWidget &dialog, const char *name) {
  auto *e = dialog.findChild<QLineEdit *>(name);
  EXPECT_NE(e, nullptr) << name;
  return e;
}

// Masked means password echo mode, and the widget's style draws '*' as the password character.
bool masked(QLineEdit *e) {
  return e->echoMode() == QLineEdit::Password &&
         e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e) == '*';
}

} // namespace

TEST(LoginDialog, TypedNamesAndPasswordsBecomeUpperCaseAndThePasswordIsMasked) {
  TdlgLogin dialog;
  EXPECT_EQ(dialog.windowTitle(), "Quenda Login");
  // The labels are the entries' mnemonics: Alt+U and Alt+P reach them.
  EXPECT_EQ(dialog.findChild<QLabel *>("lblUserName")->text(), "Please enter your &Username");
  EXPECT_EQ(dialog.findChild<QLabel *>("lblPassword")->text(), "Please enter your &Password");
  EXPECT_EQ(dialog.findChild<QLabel *>("lblPassword")->buddy(), edit(dialog, "edtPassword"));
  // The mixed-case and lower-case typing must come back upper-case from both getters, and only the
  // password is masked.
  QTest::keyClicks(edit(dialog, "edtUserName"), "jSmith");
  QTest::keyClicks(edit(dialog, "edtPassword"), "secret");
  EXPECT_EQ(dialog.userName(), "JSMITH");
  EXPECT_EQ(dialog.password(), "SECRET");
  EXPECT_FALSE(masked(edit(dialog, "edtUserName")));
  EXPECT_TRUE(masked(edit(dialog, "edtPassword")));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // fixed border
}

class ChangePasswordDialog : public ::testing::Test {
protected:
  void SetUp() override { setPrompter(&prompter); }
  void TearDown() override { setPrompter(nullptr); }
  ScriptedPrompter prompter;
};

TEST_F(ChangePasswordDialog, ShowingClearsEveryEditAndFocusesTheOldPassword) {
  TdlgNewPassword dialog;
  EXPECT_EQ(dialog.windowTitle(), "Change Password");
  for (const char *name : {"edtOldPassword", "edtNewPassword", "edtVerifyPassword"}) {
    EXPECT_TRUE(masked(edit(dialog, name))) << name;
    // The text typed before showing is upper-cased like any other entry; show() must then clear it
    // all.
    QTest::keyClicks(edit(dialog, name), "left");
    EXPECT_EQ(edit(dialog, name)->text(), "LEFT");
  }
  dialog.show();
  for (const char *name : {"edtOldPassword", "edtNewPassword", "edtVerifyPassword"})
    EXPECT_TRUE(edit(dialog, name)->text().isEmpty()) << name;
  EXPECT_EQ(dialog.focusWidget(), edit(dialog, "edtOldPassword"));
}

TEST_F(ChangePasswordDialog, DifferingNewPasswordsAreRefusedAndTypedAgain) {
  TdlgNewPassword dialog;
  dialog.show();
  QTest::keyClicks(edit(dialog, "edtOldPassword"), "old");
  QTest::keyClicks(edit(dialog, "edtNewPassword"), "new1");
  QTest::keyClicks(edit(dialog, "edtVerifyPassword"), "new2");
  // The new passwords differ, so OK shows the refusal and keeps the dialog open. Both new entries
  // are cleared for retyping, the old password is kept and focus goes to the new one.
  dialog.okClicked();
  EXPECT_EQ(prompter.texts(), QStringList{"New Password doesn't verify. Please re-enter"});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.oldPassword(), "OLD");
  EXPECT_TRUE(edit(dialog, "edtNewPassword")->text().isEmpty());
  EXPECT_TRUE(edit(dialog, "edtVerifyPassword")->text().isEmpty());
  EXPECT_EQ(dialog.focusWidget(), edit(dialog, "edtNewPassword"));

  QTest::keyClicks(edit(dialog, "edtNewPassword"), "new2");
  // Both entries are upper-cased, so "new2" and "NEW2" match and OK is accepted.
  QTest::keyClicks(edit(dialog, "edtVerifyPassword"), "NEW2");
  dialog.okClicked();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.newPassword(), "NEW2");
  EXPECT_EQ(prompter.questions().size(), 1u);
}

TEST_F(ChangePasswordDialog, EmptyNewPasswordIsRefused) {
  TdlgNewPassword dialog;
  dialog.show();
  QTest::keyClicks(edit(dialog, "edtOldPassword"), "old");
  // Enter in the old password entry presses OK, and the empty new password is refused, with focus
  // moved to it.
  QTest::keyClick(edit(dialog, "edtOldPassword"), Qt::Key_Return);  // Enter presses OK
  EXPECT_EQ(prompter.texts(), QStringList{"The new password cannot be empty. Please enter a new password."});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.focusWidget(), edit(dialog, "edtNewPassword"));
}
