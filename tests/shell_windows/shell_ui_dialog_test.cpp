/*
 * Checks the Qt shell UI's blocking calls: the nesting hourglass cursor, the login and
 * change-password dialogs, and the working window. whenShown schedules a zero-delay timer that
 * fires once the dialog's modal loop is running, casts the active modal widget to the expected
 * dialog type and acts on it as a user would. The call under test then returns whatever the dialog
 * ended with.
 */
#include "base/scripted_prompter.h"
#include "shell/windows/dlg_login.h"
#include "shell/windows/dlg_new_password.h"
#include "shell/windows/frm_working.h"
#include "shell/windows/qt_shell_ui.h"
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quenda;

namespace {

// Acts on the modal dialog once its event loop runs, the way a user would.
template <typename Dialog>
void whenShown(std::function<void(Dialog &)> act) {
  QTimer::singleShot(0, [act] {
    // A failed ASSERT here returns only from this lambda, but the failure is still recorded for
    // the test.
    auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

} // namespace

// Two true calls need two false calls before the override cursor is removed; a third false leaves
// the depth at 0.
TEST(ShellUiDialogs, HourglassCallsNestAndExtraReleasesAreHarmless) {
  QtShellUi ui;
  ui.setHourglass(true);
  ui.setHourglass(true);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.setHourglass(false);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  ui.setHourglass(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.setHourglass(false);
  EXPECT_EQ(ui.hourglassDepth(), 0);
}

TEST(ShellUiDialogs, LoginShowsThePreviousAttemptAndReturnsTheNewOne) {
  QtShellUi ui;
  QString user = "JSMITH", password = "WRONG", seenUser, seenPassword;
  whenShown<TdlgLogin>([&](TdlgLogin &dialog) {
    seenUser = dialog.userName();
    seenPassword = dialog.password();
    dialog.setPassword("RIGHT");
    dialog.accept();
  });
  // The dialog opens filled with the previous attempt, and the values it closes with are written
  // back into user and password.
  ASSERT_TRUE(ui.askLogin(user, password));
  EXPECT_EQ(seenUser, "JSMITH");
  EXPECT_EQ(seenPassword, "WRONG");
  EXPECT_EQ(password, "RIGHT");

  whenShown<TdlgLogin>([](TdlgLogin &dialog) { dialog.reject(); });
  // A cancelled login returns false.
  EXPECT_FALSE(ui.askLogin(user, password));
}

TEST(ShellUiDialogs, RetrySelectsTheEntryThatWasWrong) {
  QtShellUi ui;
  // Each retry kind sets which field gets focus with its text selected; None selects the user
  // name, the same as UserName.
  const std::pair<QtShellUi::LoginRetry, QString> cases[] = {
      {QtShellUi::LoginRetry::Password, "edtPassword"},
      {QtShellUi::LoginRetry::UserName, "edtUserName"},
      {QtShellUi::LoginRetry::None, "edtUserName"},
  };
  for (const auto &[retry, entry] : cases) {
    QString user = "JSMITH", password = "WRONG", focused, selected;
    whenShown<TdlgLogin>([&](TdlgLogin &dialog) {
      if (auto *edit = qobject_cast<QLineEdit *>(dialog.focusWidget())) {
        focused = edit->objectName();
        selected = edit->selectedText();
      }
      dialog.reject();
    });
    ui.askLogin(user, password, retry);
    EXPECT_EQ(focused, entry);
    EXPECT_EQ(selected, entry == "edtPassword" ? "WRONG" : "JSMITH") << entry.toStdString();
  }
}

TEST(ShellUiDialogs, ChangePasswordCarriesTheCallersCaption) {
  ScriptedPrompter prompter;
  // Installs the scripted prompter for the length of this test, for any message the dialog shows.
  PrompterScope scope(prompter);
  QtShellUi ui;
  QString caption, oldPassword, newPassword;
  whenShown<TdlgNewPassword>([&](TdlgNewPassword &dialog) {
    caption = dialog.windowTitle();
    dialog.findChild<QLineEdit *>("edtOldPassword")->setText("OLD");
    dialog.findChild<QLineEdit *>("edtNewPassword")->setText("NEW");
    dialog.findChild<QLineEdit *>("edtVerifyPassword")->setText("NEW");
    // Calls the dialog's OK handler rather than accept, so the entries go through what the dialog
    // does on OK before it closes.
    dialog.okClicked();
  });
  ASSERT_TRUE(ui.askChangePassword("Change Password - User: JSMITH", oldPassword, newPassword));
  EXPECT_EQ(caption, "Change Password - User: JSMITH");
  EXPECT_EQ(oldPassword, "OLD");
  EXPECT_EQ(newPassword, "NEW");
}

TEST(ShellUiDialogs, WorkingWindowShowsTheSearchAnimationOnlyWhenAsked) {
  QtShellUi ui;
  // The fourth argument controls the search animation: 1 shows it and 0 hides it on the same
  // window.
  ui.showWorking("Connecting to Common database...", QString(), false, 1, false);
  EXPECT_FALSE(CurrentWorkingWindow()->findChild<QWidget *>("aniSearch")->isHidden());
  ui.showWorking("Establishing a connection to the server...", QString(), false, 0, false);
  EXPECT_TRUE(CurrentWorkingWindow()->findChild<QWidget *>("aniSearch")->isHidden());
  ui.hideWorking();
  // Hiding destroys the window, so the current-window pointer goes back to null.
  EXPECT_EQ(CurrentWorkingWindow(), nullptr);
}
