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

// The stored value: empty for an empty text; for a numeric test (type 1) the number, 0 for
// text that is not one; for a pass/fail test 1 when the text starts with "1" or "P" (any
// case), else 0.
std::optional<Decimal> TestValueFromText(const QString &typed, int testType);

// The result as a sheet shows it: empty stays empty; pass/fail shows "Pass" for a text
// starting with "1" or "P", "Fail" for "0" or "F" and nothing for anything else; a numeric
// test shows the number (0 for text that is not one) with three decimals.
QString TestResultText(const QString &typed, int testType);

// The status letter of the value in valueField of the dataset's current row, judged
// against that row's own Test_Type, flags and limits.
QString EvaluateStatus(const db::Dataset &row, const QString &valueField);

} // namespace quenda
