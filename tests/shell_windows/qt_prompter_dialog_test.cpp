/*
 * Checks how the Qt prompter maps the program's message icons and button sets onto QMessageBox,
 * and what a real box returns. The mapping functions are tested directly with tables of cases. The
 * dialog tests use whenShown to queue key presses with a zero-delay timer, which fires once
 * message() or input() is running its modal box, then compare the value that call returns.
 */
#include "shell/windows/qt_prompter.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quenda;

TEST(QtPrompterDialog, IconsFollowTheQuestionKind) {
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Information), QMessageBox::Information);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Confirmation), QMessageBox::Question);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Warning), QMessageBox::Warning);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::Error), QMessageBox::Critical);
  EXPECT_EQ(MessageBoxIcon(MsgIcon::None), QMessageBox::NoIcon);
}

// Each button asked for is offered and no other.
TEST(QtPrompterDialog, OffersExactlyTheButtonsAsked) {
  EXPECT_EQ(MessageBoxButtons(MsgButton::Yes | MsgButton::No), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(MessageBoxButtons(MsgButton::Ok | MsgButton::Cancel), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(MessageBoxButtons(MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore),
            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  // With no buttons asked for, a lone Ok is offered so the box can always be closed.
  EXPECT_EQ(MessageBoxButtons(MsgButton::None), QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Maps the button the box ended with back to the program's type, checked against what was offered.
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
  // With NoButton the answer is the refusal among those offered (No, then Cancel) or Ok when Ok is
  // all there is; a pressed button that was not offered is treated the same way.
  for (const Case &c : cases)
    EXPECT_EQ(PressedButton(c.pressed, c.offered), c.result) << int(c.pressed) << " of " << c.offered.toInt();
}

namespace {
// Runs keys on the dialog the prompter is about to show, once it is up.
void whenShown(std::function<void(QWidget &)> keys) {
  // Runs after the caller has entered the modal box's event loop; if no modal widget is up by
  // then, the keys are not run.
  QTimer::singleShot(0, [keys] {
    if (QWidget *dialog = QApplication::activeModalWidget()) keys(*dialog);
  });
}
} // namespace

TEST(QtPrompterDialog, EnterRefusesWarningsButAgreesToPlainQuestions) {
  QtPrompter prompter;
  const MsgButtons yesNo = MsgButton::Yes | MsgButton::No;
  struct Case {
    MsgIcon icon;
    MsgButtons buttons;
    MsgButton enter;
  } cases[] = {
      {MsgIcon::Warning, yesNo, MsgButton::No},  // "You have chosen to erase ..."
      {MsgIcon::Warning, MsgButton::Ok | MsgButton::Cancel, MsgButton::Cancel},
      {MsgIcon::Error, yesNo, MsgButton::No},
      {MsgIcon::Confirmation, MsgButton::Ok | MsgButton::Cancel, MsgButton::Ok},
  };
  // Return picks the default button: the refusing one for warnings and errors, the agreeing one
  // for a plain confirmation.
  for (const Case &c : cases) {
    whenShown([](QWidget &box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(prompter.message("Question", "Proceed?", c.icon, c.buttons), c.enter) << int(c.icon);
  }
}

TEST(QtPrompterDialog, InputBoxTakesNoMoreThanItsLimit) {
  QtPrompter prompter;
  whenShown([](QWidget &box) {
    QLineEdit *edit = box.findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "a-name-far-too-long-for-the-field");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // The 15 passed as the limit keeps only the first 15 typed characters.
  EXPECT_EQ(prompter.input("New User", "Enter a unique Username", QString(), 15), "a-name-far-too-");
}
