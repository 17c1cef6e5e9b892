#include "shell/windows/password_edit.h"
#include <QLineEdit>
#include <QValidator>

namespace quenda {

namespace {

class UpperCaseInput : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

} // namespace

void MakeUpperCase(QLineEdit *edit) { edit->setValidator(new UpperCaseInput(edit)); }

void MakePasswordEdit(QLineEdit *edit) {
  MakeUpperCase(edit);
  // A plain "*" rather than the style's bullet, so every platform shows the same mask.
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

} // namespace quenda
