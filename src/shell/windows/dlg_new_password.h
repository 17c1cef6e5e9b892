#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgNewPassword;
}

namespace quenda {

// Asks for the old password and the new one twice. OK is refused until both typings of the
// new password agree, so a typing mistake cannot lock the user out.
class TdlgNewPassword : public QDialog {
  Q_OBJECT

public:
  explicit TdlgNewPassword(QWidget *parent = nullptr);
  ~TdlgNewPassword() override;

  QString oldPassword() const;
  QString newPassword() const;

  // Empties all three edits and puts the cursor in the old password.
  void clear();
  // What OK does: closes accepted only when both new passwords agree.
  void okClicked();

protected:
  void showEvent(QShowEvent *event) override;

private:
  std::unique_ptr<Ui::TdlgNewPassword> ui_;
};

} // namespace quenda
