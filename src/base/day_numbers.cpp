#include "base/day_numbers.h"
#include <cmath>
#include <stdexcept>

namespace quenda {

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

qint64 epochJulianDay() { return QDate(1899, 12, 30).toJulianDay(); }

void requireValid(const QDate &date) {
  if (date.isNull() || !date.isValid())
    throw std::invalid_argument("The date is empty or not a valid date.");
  if (!IsValidProgramDate(date))
    throw std::invalid_argument(
        QString("The date %1 is outside the years %2 to %3.")
            .arg(date.toString(Qt::ISODate)).arg(kFirstValidYear).arg(kLastValidYear)
            .toStdString());
}

double dayNumberOf(const QDate &date, qint64 msOfDay) {
  requireValid(date);
  const qint64 day = date.toJulianDay() - epochJulianDay();
  const double fraction = double(msOfDay) / double(kMsPerDay);
  return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

// Splits a day number into whole days and milliseconds of the day, refusing values that
// cannot be a valid program date before any integer conversion can overflow.
std::pair<qint64, qint64> split(double dayNumber) {
  const double lowest = double(QDate(kFirstValidYear, 1, 1).toJulianDay() - epochJulianDay()) - 1;
  const double highest = double(QDate(kLastValidYear, 12, 31).toJulianDay() - epochJulianDay()) + 1;
  if (!std::isfinite(dayNumber) || dayNumber <= lowest || dayNumber >= highest)
    throw std::invalid_argument(
        QString("The day number %1 is outside the years %2 to %3.")
            .arg(dayNumber).arg(kFirstValidYear).arg(kLastValidYear).toStdString());
  qint64 day = qint64(std::trunc(dayNumber));
  qint64 ms = std::llround(std::fabs(dayNumber - double(day)) * double(kMsPerDay));
  if (ms >= kMsPerDay) {
    // Rounding reached the next midnight, which is the following day in either direction
    // of the count (the fraction always runs forward in time).
    ms = 0;
    day += 1;
  }
  return {day, ms};
}

} // namespace

bool IsValidProgramDate(const QDate &date) {
  return date.isValid() && date.year() >= kFirstValidYear && date.year() <= kLastValidYear;
}

double DateToDayNumber(const QDate &date) { return dayNumberOf(date, 0); }

double DateTimeToDayNumber(const QDateTime &dateTime) {
  if (!dateTime.isValid())
    throw std::invalid_argument("The date and time is empty or not valid.");
  return dayNumberOf(dateTime.date(), dateTime.time().msecsSinceStartOfDay());
}

QDate DayNumberToDate(double dayNumber) {
  const QDate date = QDate::fromJulianDay(epochJulianDay() + split(dayNumber).first);
  requireValid(date);
  return date;
}

QDateTime DayNumberToDateTime(double dayNumber) {
  const auto [day, ms] = split(dayNumber);
  const QDate date = QDate::fromJulianDay(epochJulianDay() + day);
  requireValid(date);
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace quenda
