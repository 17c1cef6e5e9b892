#pragma once
#include <QValidator>

namespace quenda::widgets {

// Turns whatever is typed or pasted into upper case as it arrives.
class UpperCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

} // namespace quenda::widgets
