#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

namespace quenda::db {

// The stored texts of dates and times: 'YYYY-MM-DD', 'HH:MM:SS.zzz' and
// 'YYYY-MM-DD HH:MM:SS.zzz'. Every post writes a record stamp and every read of a timestamp
// turns one back, so the common forms are written and read here by hand; anything unusual
// goes through Qt's format parser as before.

QString storedDateText(const QDate &date);
QString storedTimeText(const QTime &time);
// The date and time fields as given, no zone conversion.
QString storedTimestampText(const QDateTime &dateTime);

// A timestamp text 'YYYY-MM-DD HH:MM:SS.zzz' or 'YYYY-MM-DD HH:MM:SS' (leading and trailing
// blanks allowed) as a UTC date and time; invalid when the text has another form or names no
// real date or time of day.
QDateTime parseStoredTimestamp(QStringView text);

} // namespace quenda::db
