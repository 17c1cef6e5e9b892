#include "shell/windows/password_edit.h"
#include "widgets/upper_case_validator.h"
#include <QLineEdit>

namespace quenda {

void MakeUpperCase(QLineEdit *edit) { edit->setValidator(new widgets::UpperCaseValidator(edit)); }

void MakePasswordEdit(QLineEdit *edit) {
  MakeUpperCase(edit);
  // A plain "*" rather than the style's bullet, so every platform shows the same mask.
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

} // namespace quenda
