#pragma once
#include "base/decimal.h"
#include <QString>
#include <optional>

namespace quenda {

namespace db {
class Dataset;
}

// What a typed sheet result means. The text is read without its surrounding blanks and
// control characters.

// The stored value: empty for an empty text; for a numeric test (type 1) the number; for a
// pass/fail test 1 when the text starts with "1" or "P" (any case), else 0. A numeric test
// refuses text that is not a number with std::invalid_argument ("'14o0' is not a number."),
// so that a typo is never logged as 0; a number too large to store raises overflow_error.
std::optional<Decimal> TestValueFromText(const QString &typed, int testType);

// The result as a sheet shows it: empty stays empty; pass/fail shows "Pass" for a text
// starting with "1" or "P", "Fail" for "0" or "F" and nothing for anything else; a numeric
// test shows the number with three decimals (0 for a stored text that is not one, as rows
// entered before numbers were checked may hold).
QString TestResultText(const QString &typed, int testType);

// The status letter of the value in valueField of the dataset's current row, judged
// against that row's own Test_Type, flags and limits.
QString EvaluateStatus(const db::Dataset &row, const QString &valueField);

} // namespace quenda
