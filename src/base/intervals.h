#pragma once
#include <QDate>
#include <QString>
#include <QTime>

namespace quenda {

// The date moved by count days (unit "D") or count calendar months (any other unit; an empty
// unit counts as months). Moving by months keeps the day of the month, limited to the length
// of the target month, so 31 January + 1 month is the last day of February.
// A null date, a count of 0 or a result outside the valid program years gives a null date.
QDate AddInterval(const QDate &date, const QString &unit, int count);

// The time of day moved by a number of minutes; seconds and milliseconds are kept. A result
// before midnight becomes 23:59 and one past the end of the day becomes 00:00: the time never
// wraps into another day. A null time gives a null time.
QTime AddMinutes(int minutes, const QTime &time);

} // namespace quenda
