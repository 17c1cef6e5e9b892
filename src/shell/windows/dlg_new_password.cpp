/*
 * Shows the change password dialog. Each show empties all three edits. OK accepts only when the
 * new password is non-empty and both typings match. Otherwise it shows a message, clears the edits
 * that must be typed again and puts the cursor in the new password. The old password is only
 * collected, not checked here.
 */
#include "shell/windows/dlg_new_password.h"
#include "base/prompts.h"
#include "shell/messages.h"
#include "shell/windows/fixed_dialog.h"
#include "shell/windows/password_edit.h"
#include "ui_dlg_new_password.h"

namespace quenda {

TdlgNewPassword::TdlgNewPassword(QWidget *parent)
    : QDialog(parent), ui_(new Ui::TdlgNewPassword) {
  ui_->setupUi(this);
  // All three edits get the same masked entry behaviour.
  for (QLineEdit *edit : {ui_->edtOldPassword, ui_->edtNewPassword, ui_->edtVerifyPassword})
    MakePasswordEdit(edit);
  MakeFixedDialog(*this, QSize(300, 0));
  connect(ui_->btnOK, &QPushButton::clicked, this, &TdlgNewPassword::okClicked);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgNewPassword::~TdlgNewPassword() = default;

QString TdlgNewPassword::oldPassword() const { return ui_->edtOldPassword->text(); }
QString TdlgNewPassword::newPassword() const { return ui_->edtNewPassword->text(); }

void TdlgNewPassword::clear() {
  ui_->edtOldPassword->clear();
  ui_->edtNewPassword->clear();
  ui_->edtVerifyPassword->clear();
  ui_->edtOldPassword->setFocus();
}

void TdlgNewPassword::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Because it clears on show, a dialog that is shown again never displays the passwords typed the
  // last time.
  clear();
}

void TdlgNewPassword::okClicked() {
  // Enter in an empty dialog must not leave an account without a password.
  if (ui_->edtNewPassword->text().isEmpty()) {
    InformationBox(msg::kEmptyNewPassword);
    // The old password is kept, so only the new one and its check are typed again.
    ui_->edtVerifyPassword->clear();
    ui_->edtNewPassword->setFocus();
    return;
  }
  if (ui_->edtNewPassword->text() != ui_->edtVerifyPassword->text()) {
    InformationBox(msg::kNewPasswordMismatch);
    // Both typings are cleared, because it cannot be known which of them is wrong.
    ui_->edtNewPassword->clear();
    ui_->edtVerifyPassword->clear();
    ui_->edtNewPassword->setFocus();
    return;
  }
  accept();
}

} // namespace quenda
