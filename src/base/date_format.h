#pragma once
#include <QDate>
#include <QString>

namespace quenda {

// The program's short date format, in the classic pattern letters: d, dd (day), ddd, dddd
// (day name), m, mm (month), mmm, mmmm (month name), yy, yyyy (year), "/" for the date
// separator, and text in quotes taken as it is. The default is "mm/dd/yyyy".

// Sets the short date format; the date separator becomes "-" when the format contains "-",
// else "/".
void ApplyDateFormat(const QString &format);
QString ShortDateFormat();
QString DateSeparator();

// The date written in the short date format; empty for a null date.
QString FormatShortDate(const QDate &date);
// The date written in the given pattern with the current date separator.
QString FormatDate(const QDate &date, const QString &format);

} // namespace quenda
