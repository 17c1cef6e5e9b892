/*
 * Writes and reads the stored text forms of dates, times and timestamps by filling fixed-width
 * buffers digit by digit. Years from 1000 to 9999 and valid times take this path; other values
 * fall back to Qt's toString. The parser accepts only the exact 19- or 23-character timestamp
 * layouts and builds a UTC QDateTime from them.
 */
#include "db/stored_time.h"

namespace quenda::db {
namespace {

// Years outside these four digits keep Qt's own way of writing them.
bool fourDigitYear(const QDate &date) { return date.isValid() && date.year() >= 1000 && date.year() <= 9999; }

// Fills the field from its last digit backwards and then advances out past it, so a value of 7 at
// width 2 becomes "07". Digits beyond the width are dropped, which is why callers check the range
// first.
void putDigits(QChar *&out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = QChar(u'0' + value % 10);
    value /= 10;
  }
  out += width;
}

void putDate(QChar *&out, const QDate &date) {
  putDigits(out, date.year(), 4);
  *out++ = u'-';
  putDigits(out, date.month(), 2);
  *out++ = u'-';
  putDigits(out, date.day(), 2);
}

void putTime(QChar *&out, const QTime &time) {
  putDigits(out, time.hour(), 2);
  *out++ = u':';
  putDigits(out, time.minute(), 2);
  *out++ = u':';
  putDigits(out, time.second(), 2);
  *out++ = u'.';
  putDigits(out, time.msec(), 3);
}

// The number of `width` digits at text[at], or -1.
int digitsAt(QStringView text, qsizetype at, int width) {
  int value = 0;
  for (int i = 0; i < width; ++i) {
    const char16_t c = text[at + i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

} // namespace

QString storedDateText(const QDate &date) {
  // Outside four-digit years the fixed buffer would not fit, so Qt writes the text.
  if (!fourDigitYear(date)) return date.toString(QStringLiteral("yyyy-MM-dd"));
  QString text(10, Qt::Uninitialized);
  QChar *out = text.data();
  putDate(out, date);
  return text;
}

QString storedTimeText(const QTime &time) {
  // An invalid time falls back to Qt's formatting, so it gets no hand-built digits.
  if (!time.isValid()) return time.toString(QStringLiteral("HH:mm:ss.zzz"));
  QString text(12, Qt::Uninitialized);
  QChar *out = text.data();
  putTime(out, time);
  return text;
}

QString storedTimestampText(const QDateTime &dateTime) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  // The mixed case joins the two separate texts, each of which falls back to Qt on its own.
  if (!fourDigitYear(date) || !time.isValid()) return storedDateText(date) + QLatin1Char(' ') + storedTimeText(time);
  QString text(23, Qt::Uninitialized);
  QChar *out = text.data();
  putDate(out, date);
  *out++ = u' ';
  putTime(out, time);
  return text;
}

QDateTime parseStoredTimestamp(QStringView text) {
  text = text.trimmed();
  // Only two lengths are allowed: 19 characters without milliseconds, or 23 with a '.' and three
  // digits.
  if (text.size() != 19 && text.size() != 23) return {};
  // Fixed separators are checked first: '-' at 4 and 7, a space at 10 and ':' at 13 and 16. The
  // digit groups then start at 0, 5, 8, 11, 14 and 17, with milliseconds at 20.
  if (text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' || text[16] != u':') return {};
  const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
  int msec = 0;
  if (text.size() == 23) {
    if (text[19] != u'.') return {};
    msec = digitsAt(text, 20, 3);
  }
  // digitsAt returns -1 for a non-digit, so any negative part means the text is malformed.
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || msec < 0) return {};
  const QDate date(year, month, day);
  const QTime time(hour, minute, second, msec);
  if (!date.isValid() || !time.isValid()) return {};
  // Out-of-range numbers, such as month 13, are caught by QDate and QTime validity above, not by
  // the digit checks.
  return QDateTime(date, time, Qt::UTC);
}

} // namespace quenda::db
