/*
 * Moves dates by days or calendar months, and times by minutes, within one day. AddInterval counts
 * months from year 0 so that stepping across year ends is plain arithmetic. Both functions return
 * a null value instead of a result they cannot give.
 */
#include "base/intervals.h"
#include "base/day_numbers.h"

namespace quenda {

QDate AddInterval(const QDate &date, const QString &unit, int count) {
  if (!date.isValid() || count == 0)
    return {};
  QDate result;
  if (unit == "D") {
    result = date.addDays(count);
  } else {
    // For example, 31 January 2024 plus 1 gives months = 2024*12 + 0 + 1, which is February 2024.
    // The day becomes min(31, 29), so the result is 29 February.
    const qint64 months = qint64(date.year()) * 12 + (date.month() - 1) + count;
    // Floor division so that negative counts step back across year ends correctly.
    const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
    const int month = int(months - year * 12) + 1;
    // Years out of range are refused before a QDate is built from them.
    if (year < kFirstValidYear || year > kLastValidYear)
      return {};
    const QDate first(int(year), month, 1);
    result = QDate(int(year), month, qMin(date.day(), first.daysInMonth()));
  }
  return IsValidProgramDate(result) ? result : QDate();
}

QTime AddMinutes(int minutes, const QTime &time) {
  if (!time.isValid())
    return {};
  qint64 ofDay = qint64(time.hour()) * 60 + time.minute() + minutes;
  // Clamping, not wrapping. For example, 00:10 minus 20 minutes gives 23:59, and 23:50 plus 20
  // minutes gives 00:00, with the seconds kept.
  if (ofDay < 0)
    ofDay = 1439;
  else if (ofDay >= 1440)
    ofDay = 0;
  return QTime(int(ofDay / 60), int(ofDay % 60), time.second(), time.msec());
}

} // namespace quenda
