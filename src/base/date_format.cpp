/*
 * Keeps the program's short date format and its separator in one static settings object, and
 * writes dates by walking a pattern one token at a time. ApplyDateFormat sets both values
 * together, and every later FormatShortDate or FormatDate call reads them, so a "/" in any pattern
 * follows the current separator.
 */
#include "base/date_format.h"
#include <QLocale>

namespace quenda {

namespace {

struct DateSettings {
  QString format = "mm/dd/yyyy";
  QString separator = "/";
};

DateSettings &settings() {
  static DateSettings s;
  return s;
}

// The length of the run of the letter at i (case-insensitive).
qsizetype runLength(const QString &text, qsizetype i) {
  const QChar c = text[i].toLower();
  qsizetype n = 1;
  while (i + n < text.size() && text[i + n].toLower() == c)
    ++n;
  return n;
}

// The number with at least width digits, zero-padded.
QString digits(int number, qsizetype width) {
  return QString::number(number).rightJustified(width, u'0');
}

} // namespace

void ApplyDateFormat(const QString &format) {
  settings().format = format;
  // Any "-" in the format picks the dash, even one inside quoted text.
  settings().separator = format.contains('-') ? "-" : "/";
}

QString ShortDateFormat() { return settings().format; }

QString DateSeparator() { return settings().separator; }

QString FormatShortDate(const QDate &date) { return FormatDate(date, ShortDateFormat()); }

QString FormatDate(const QDate &date, const QString &format) {
  if (!date.isValid())
    return {};
  // Names are English whatever the system locale, as every other text of the program.
  const QLocale english = QLocale::c();
  QString out;
  // A run of one or two letters gives digits, three a short English name and four or more a long
  // one; for 3 March 2024, "ddd d/mmm/yy" gives "Sun 3/Mar/24".
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i].toLower();
    if (c == '"' || c == '\'') {
      // An unclosed quote takes the rest of the pattern as text; i then lands one past the end and
      // the loop stops.
      const qsizetype end = format.indexOf(format[i], i + 1);
      const qsizetype stop = end < 0 ? format.size() : end;
      out += format.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    if (c == '/') {
      out += DateSeparator();
      ++i;
      continue;
    }
    if (c != 'd' && c != 'm' && c != 'y') {
      out += format[i++];
      continue;
    }
    const qsizetype n = runLength(format, i);
    i += n;
    const QLocale::FormatType nameFormat = n == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
    if (c == 'd')
      out += n <= 2 ? digits(date.day(), n) : english.dayName(date.dayOfWeek(), nameFormat);
    else if (c == 'm')
      out += n <= 2 ? digits(date.month(), n) : english.monthName(date.month(), nameFormat);
    else
      out += n <= 2 ? digits(date.year() % 100, 2) : QString::number(date.year());
  }
  return out;
}

} // namespace quenda
