#pragma once
#include "shell/shell_ui.h"

namespace quenda {

// The start-up and session dialogs of the running program: the working window, the data path,
// login and change password dialogs, and the hourglass.
class QtShellUi : public ShellUi {
public:
  // programFolder is the folder the data path dialog refuses; empty means the data module's
  // HomeDir, read when the dialog opens.
  explicit QtShellUi(const QString &programFolder = QString());
  ~QtShellUi() override;

  void showWorking(const QString &caption, const QString &status, bool showProgress,
                   int animation, bool showAbort) override;
  void setWorkingStatus(const QString &text) override;
  void setWorkingProgress(int percent) override;
  void hideWorking() override;

  bool askDataPath(QString &path, const QString &prompt) override;
  bool askLogin(QString &user, QString &password, LoginRetry retry = LoginRetry::None) override;
  bool askChangePassword(const QString &caption, QString &oldPassword,
                         QString &newPassword) override;

  // Calls nest: the cursor comes back when the outermost caller is done.
  void setHourglass(bool on) override;
  void processEvents() override;

  int hourglassDepth() const { return hourglassDepth_; }

private:
  QString programFolder_;
  int hourglassDepth_ = 0;
};

} // namespace quenda
