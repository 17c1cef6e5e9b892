/*
 * Checks that the login, change-password and password dialogs open with their exact titles, have
 * no maximise or minimise buttons, and have a fixed size. The size must be wide enough to show the
 * whole title bar, and it must grow when a longer title is set.
 */
#include "shell/windows/dlg_login.h"
#include "shell/windows/dlg_new_password.h"
#include "shell/windows/dlg_password.h"
#include "shell/windows/fixed_dialog.h"
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quenda;

TEST(FixedDialogs, ExactTitleNoMaximiseAndTheWholeTitleShown) {
  struct Case {
    std::function<std::unique_ptr<QDialog>()> make;
    QString title;
  };
  // Each case builds a fresh dialog so that it is shown, checked and destroyed on its own.
  const Case cases[] = {
      {[] { return std::make_unique<TdlgLogin>(); }, "Quenda Login"},
      {[] { return std::make_unique<TdlgNewPassword>(); }, "Change Password"},
      {[] { return std::make_unique<TdlgPassword>(); }, "Quenda 10"},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), c.title);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint) << c.title.toStdString();
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint) << c.title.toStdString();
    // Equal minimum and maximum sizes mean the border cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << c.title.toStdString();
    EXPECT_GE(dialog->width(), TitleBarWidth(*dialog)) << c.title.toStdString();
  }
}

TEST(FixedDialogs, WidenForALongerTitle) {
  TdlgNewPassword dialog;
  const int before = dialog.width();
  // The longer title must widen the dialog to fit the title bar, and it must still stay fixed.
  dialog.setWindowTitle("Change Password - User: ABCDEFGHIJKLMNO");
  EXPECT_GT(dialog.width(), before);
  EXPECT_GE(dialog.width(), TitleBarWidth(dialog));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}
