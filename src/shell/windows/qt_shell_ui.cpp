/*
 * Implements the shell's start-up and session prompts with the program's Qt dialogs, parented to
 * the active window, and keeps a nesting count for the wait cursor. The working-window calls
 * forward to the free functions of the working form. The ask methods fill their reference
 * arguments only when their dialog is accepted, so a cancel leaves them untouched. hourglassDepth_
 * is the one state shared across calls: setHourglass raises and lowers it, and the destructor
 * restores the cursor when calls were left unbalanced.
 */
#include "shell/windows/qt_shell_ui.h"
#include "shell/data_module.h"
#include "shell/windows/dlg_get_path.h"
#include "shell/windows/dlg_login.h"
#include "shell/windows/dlg_new_password.h"
#include "shell/windows/frm_working.h"
#include <QApplication>

namespace quenda {

namespace {
QWidget *dialogParent() { return QApplication::activeWindow(); }
} // namespace

QtShellUi::QtShellUi(const QString &programFolder) : programFolder_(programFolder) {}

QtShellUi::~QtShellUi() {
  // Installed for the whole run, so this may come after the application is gone.
  if (hourglassDepth_ > 0 && QApplication::instance())
    QApplication::restoreOverrideCursor();
}

void QtShellUi::showWorking(const QString &caption, const QString &status, bool showProgress,
                            int animation, bool showAbort) {
  // Only the search animation is passed on. Any other value, unknown ones included, shows no
  // animation.
  const auto shown = animation == int(WorkingAnimation::Search) ? WorkingAnimation::Search
                                                                : WorkingAnimation::None;
  ShowWorking(caption, status, showProgress, shown, showAbort);
}

void QtShellUi::setWorkingStatus(const QString &text) { SetWorkingStatus(text); }

void QtShellUi::setWorkingProgress(int percent) { SetWorkingProgress(percent); }

void QtShellUi::hideWorking() { HideWorking(); }

bool QtShellUi::askDataPath(QString &path, const QString &prompt) {
  const QString programFolder = programFolder_.isEmpty() ? dmOps().HomeDir() : programFolder_;
  return TdlgGetPath::ask(path, prompt, programFolder, dialogParent());
}

bool QtShellUi::askLogin(QString &user, QString &password, LoginRetry retry) {
  TdlgLogin dialog(dialogParent());
  dialog.setUserName(user);
  dialog.setPassword(password);
  // LoginRetry::Password puts the retry on the password field. None and every other value fall
  // back to the user-name field.
  dialog.setRetryField(retry == LoginRetry::Password ? TdlgLogin::PasswordField : TdlgLogin::UserNameField);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  user = dialog.userName();
  password = dialog.password();
  return true;
}

bool QtShellUi::askChangePassword(const QString &caption, QString &oldPassword,
                                  QString &newPassword) {
  TdlgNewPassword dialog(dialogParent());
  dialog.setWindowTitle(caption);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  oldPassword = dialog.oldPassword();
  newPassword = dialog.newPassword();
  return true;
}

// Example: on, on, off keeps the wait cursor, and the second off restores it. An off at depth 0 is
// ignored, so the depth never goes negative.
void QtShellUi::setHourglass(bool on) {
  if (on) {
    if (hourglassDepth_++ == 0)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (hourglassDepth_ > 0 && --hourglassDepth_ == 0) {
    QApplication::restoreOverrideCursor();
  }
}

void QtShellUi::processEvents() { QApplication::processEvents(); }

} // namespace quenda
