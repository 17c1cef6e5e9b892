/*
 * Turns typed text into dates and integers, and words the messages for text that is refused. A
 * date is read either as ISO year-month-day or as three numbers placed by the order of day, month
 * and year in the short date format, and QDate then rejects days that do not exist. An integer
 * comes from QString::toInt on the trimmed text.
 */
#include "widgets/value_text.h"
#include "base/date_format.h"
#include <QRegularExpression>

namespace quenda::widgets {

namespace {

// Where day, month and year stand in the short date format: e.g. "mdy" for "mm/dd/yyyy".
QString fieldOrder() {
  QString order;
  for (const QChar c : ShortDateFormat().toLower()) {
    if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c))
      order += c;
  }
  // All three letters must be found; a format that lacks one falls back to month-day-year.
  // Example: "dd.MM.yyyy" gives "dmy".
  return order.size() == 3 ? order : QStringLiteral("mdy");
}

} // namespace

DateEntry parseDateEntry(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return {true, QDate()};

  static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression parts(QStringLiteral("^(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})$"));
  int day = 0, month = 0, year = 0;
  if (const auto m = iso.match(trimmed); m.hasMatch()) {
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    day = m.captured(3).toInt();
  } else if (const auto m = parts.match(trimmed); m.hasMatch()) {
    const QString order = fieldOrder();
    QString yearText;
    for (int i = 0; i < 3; ++i) {
      const QString number = m.captured(i + 1);
      switch (order[i].toLatin1()) {
      case 'd': day = number.toInt(); break;
      case 'm': month = number.toInt(); break;
      default: yearText = number; break;
      }
    }
    // Only two- and four-digit years pass. In month-day-year order, "5/3/123" is refused, "5/3/07"
    // reads as 2007 and "5/3/75" as 1975.
    if (yearText.size() != 2 && yearText.size() != 4)
      return {};
    year = yearText.toInt();
    if (yearText.size() == 2)
      year += year < 50 ? 2000 : 1900;
  } else {
    return {};
  }
  const QDate date(year, month, day);
  // QDate is invalid for a month of 13 or a 31st of February, so those texts are refused here even
  // though they matched the pattern.
  if (!date.isValid())
    return {};
  return {true, date};
}

QString invalidDateMessage(const QString &text) {
  return QStringLiteral("'%1' is not a valid date.").arg(text.trimmed());
}

std::optional<int> parseIntegerEntry(const QString &text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // toInt fails on any stray character, on a blank text and on a value outside int's range.
  if (!ok)
    return std::nullopt;
  return value;
}

QString invalidNumberMessage(const QString &text) {
  return QStringLiteral("'%1' is not a valid number.").arg(text.trimmed());
}

} // namespace quenda::widgets
