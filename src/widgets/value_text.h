#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace quenda::widgets {

// Reading what users type into date and number entries. An empty text is a valid entry that
// clears the field; anything that is not a complete, real date or number is refused.

struct DateEntry {
  bool valid = false;
  QDate date;  // null for an empty entry
};

// A date typed in the order of the program's short date format (day, month and year numbers
// separated by "/", "-" or "."); "YYYY-MM-DD" is accepted too. Two-digit years count from
// 1950 to 2049. "31/02/2024" and "12/1x/2024" are refused.
DateEntry parseDateEntry(const QString &text);

// The refusal shown for a text that is not a date.
QString invalidDateMessage(const QString &text);

// A whole number, optionally signed, blanks around it ignored; nullopt otherwise.
std::optional<int> parseIntegerEntry(const QString &text);

// The refusal shown for a text that is not a number.
QString invalidNumberMessage(const QString &text);

} // namespace quenda::widgets
