#pragma once
#include <QString>

namespace quenda {

// What the headless start-up and session code needs from the windows: the working window,
// the data path dialog, the login dialogs, the hourglass and letting pending window messages
// run. The main window installs a Qt implementation; tests install a scripted one. The
// default does nothing and refuses every dialog, so headless code never blocks.
class ShellUi {
public:
  virtual ~ShellUi() = default;

  // The working window: one at a time. animation: 0 none, 1 the searching animation.
  virtual void showWorking(const QString &caption, const QString &status, bool showProgress,
                           int animation, bool showAbort) { (void)caption; (void)status; (void)showProgress; (void)animation; (void)showAbort; }
  virtual void setWorkingStatus(const QString &text) { (void)text; }
  virtual void setWorkingProgress(int percent) { (void)percent; }
  virtual void hideWorking() {}

  // The data path dialog: path holds the proposal and receives the choice. False on Cancel.
  virtual bool askDataPath(QString &path, const QString &prompt) { (void)path; (void)prompt; return false; }

  // What the previous login attempt got wrong, so the dialog puts the cursor there.
  enum class LoginRetry { None, UserName, Password };

  // One attempt of the login dialog. The edits keep what was typed between attempts, so
  // user and password come in with the previous attempt's text. False on Cancel.
  virtual bool askLogin(QString &user, QString &password, LoginRetry retry = LoginRetry::None) {
    (void)user; (void)password; (void)retry; return false;
  }

  // The change password dialog with its caption; it refuses OK itself while the two new
  // passwords differ. False on Cancel.
  virtual bool askChangePassword(const QString &caption, QString &oldPassword,
                                 QString &newPassword) { (void)caption; (void)oldPassword; (void)newPassword; return false; }

  virtual void setHourglass(bool on) { (void)on; }
  virtual void processEvents() {}
};

ShellUi &shellUi();
// Installs ui (not owned); nullptr restores the default.
void setShellUi(ShellUi *ui);

} // namespace quenda
