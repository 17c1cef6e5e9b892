/*
 * Shows the administration password dialog with one masked edit and the program title as caption;
 * ask returns the text typed or nullopt on Cancel.
 */
#include "shell/windows/dlg_password.h"
#include "shell/windows/application_title.h"
#include "shell/windows/fixed_dialog.h"
#include "shell/windows/password_edit.h"
#include "ui_dlg_password.h"

namespace quenda {

TdlgPassword::TdlgPassword(QWidget *parent) : QDialog(parent), ui_(new Ui::TdlgPassword) {
  ui_->setupUi(this);
  setWindowTitle(ApplicationTitle());
  MakePasswordEdit(ui_->edtPassword);
  // No least size is given, so the size follows the contents and the title width.
  MakeFixedDialog(*this);
  connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgPassword::~TdlgPassword() = default;

std::optional<QString> TdlgPassword::ask(QWidget *parent) {
  TdlgPassword dialog(parent);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  // An empty entry with OK comes back as an empty string, not nullopt, so a caller can tell it
  // apart from Cancel.
  return dialog.password();
}

QString TdlgPassword::password() const { return ui_->edtPassword->text(); }

void TdlgPassword::setPassword(const QString &text) { ui_->edtPassword->setText(text); }

} // namespace quenda
