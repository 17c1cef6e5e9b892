/*
 * Checks the password dialog's caption, masking and input rules through its edtPassword field, and
 * that setPassword and password return the same text.
 */
#include "shell/windows/dlg_password.h"
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using quenda::TdlgPassword;

TEST(PasswordDialog, TypedPasswordIsUpperCaseMaskedAndAtMostFifteenCharacters) {
  TdlgPassword dialog;
  EXPECT_EQ(dialog.windowTitle(), "Quenda 10");
  auto *edit = dialog.findChild<QLineEdit *>("edtPassword");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), '*');
  QTest::keyClicks(edit, "secret-password-too-long");
  // Typed text is upper-cased and only its first 15 characters are kept.
  EXPECT_EQ(dialog.password(), "SECRET-PASSWORD");
}

TEST(PasswordDialog, CallerSetsAndReadsTheText) {
  TdlgPassword dialog;
  dialog.setPassword("ADMIN");
  EXPECT_EQ(dialog.password(), "ADMIN");
}
