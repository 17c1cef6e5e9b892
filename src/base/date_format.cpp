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

} // namespace

void ApplyDateFormat(const QString &format) {
  settings().format = format;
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
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i].toLower();
    if (c == '"' || c == '\'') {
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
    if (c == 'd') {
      if (n == 1)
        out += QString::number(date.day());
      else if (n == 2)
        out += QString::number(date.day()).rightJustified(2, '0');
      else if (n == 3)
        out += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else
        out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
    } else if (c == 'm') {
      if (n == 1)
        out += QString::number(date.month());
      else if (n == 2)
        out += QString::number(date.month()).rightJustified(2, '0');
      else if (n == 3)
        out += english.monthName(date.month(), QLocale::ShortFormat);
      else
        out += english.monthName(date.month(), QLocale::LongFormat);
    } else {
      if (n <= 2)
        out += QString::number(date.year() % 100).rightJustified(2, '0');
      else
        out += QString::number(date.year());
    }
  }
  return out;
}

} // namespace quenda
