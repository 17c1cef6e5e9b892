/*
 * Shows the login dialog with an upper-case user name edit and a masked password edit, at a fixed
 * minimum width of 280. Each time it is shown it is centred on the screen, and the field chosen
 * with setRetryField gets the focus with its text selected.
 */
#include "shell/windows/dlg_login.h"
#include "shell/windows/centre_on_screen.h"
#include "shell/windows/fixed_dialog.h"
#include "shell/windows/password_edit.h"
#include "ui_dlg_login.h"

namespace quenda {

TdlgLogin::TdlgLogin(QWidget *parent)
    : QDialog(parent), ui_(new Ui::TdlgLogin) {
  ui_->setupUi(this);
  MakeUpperCase(ui_->edtUserName);
  MakePasswordEdit(ui_->edtPassword);
  // A height of 0 leaves the height to the contents.
  MakeFixedDialog(*this, QSize(280, 0));
  connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgLogin::~TdlgLogin() = default;

QString TdlgLogin::userName() const { return ui_->edtUserName->text(); }
QString TdlgLogin::password() const { return ui_->edtPassword->text(); }
void TdlgLogin::setUserName(const QString &text) { ui_->edtUserName->setText(text); }
void TdlgLogin::setPassword(const QString &text) { ui_->edtPassword->setText(text); }

void TdlgLogin::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centring on each show also places a dialog shown again after a failed attempt.
  CentreOnScreen(*this);
  // After a failed attempt the entry that was wrong is selected, ready to be typed over.
  QLineEdit *edit = retryField_ == PasswordField ? ui_->edtPassword : ui_->edtUserName;
  edit->setFocus();
  edit->selectAll();
}

} // namespace quenda
