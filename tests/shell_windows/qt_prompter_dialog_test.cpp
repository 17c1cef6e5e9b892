#include "shell/windows/qt_prompter.h"
#include <gtest/gtest.h>

using namespace quenda;

TEST(QtPrompterDialog, IconsFollowTheQuestionKind) {
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Information), QMessageBox::Information);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Confirmation), QMessageBox::Question);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Warning), QMessageBox::Warning);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Error), QMessageBox::Critical);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::None), QMessageBox::NoIcon);
}

TEST(QtPrompterDialog, OffersExactlyTheButtonsAsked) {
  EXPECT_EQ(MessageBoxButtons(MsgButton::Yes | MsgButton::No), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(MessageBoxButtons(MsgButton::Ok | MsgButton::Cancel), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(MessageBoxButtons(MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore),
            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  EXPECT_EQ(MessageBoxButtons(MsgButton::None), QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(QtPrompterDialog, ResultIsTheButtonPressedOrTheRefusalWhenClosed) {
  const MsgButtons yesNo = MsgButton::Yes | MsgButton::No;
  const MsgButtons okCancel = MsgButton::Ok | MsgButton::Cancel;
  struct Case {
    QMessageBox::StandardButton pressed;
    MsgButtons offered;
    MsgButton result;
  } cases[] = {
      {QMessageBox::Yes, yesNo, MsgButton::Yes},
      {QMessageBox::No, yesNo, MsgButton::No},
      {QMessageBox::Ok, okCancel, MsgButton::Ok},
      {QMessageBox::Cancel, okCancel, MsgButton::Cancel},
      {QMessageBox::Retry, MsgButton::Retry | MsgButton::Cancel, MsgButton::Retry},
      // closed with the window's close box or Escape
      {QMessageBox::NoButton, yesNo, MsgButton::No},
      {QMessageBox::NoButton, okCancel, MsgButton::Cancel},
      {QMessageBox::NoButton, MsgButton::Ok, MsgButton::Ok},
      // a button that was not offered never counts as an answer
      {QMessageBox::Yes, okCancel, MsgButton::Cancel},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PressedButton(c.pressed, c.offered), c.result) << int(c.pressed) << " of " << c.offered.toInt();
}
