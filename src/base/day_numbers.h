#pragma once
#include <QDate>
#include <QDateTime>

namespace quenda {

// Dates and times as the program stores and computes them: a count of days since
// 30 December 1899 with the time of day as the fraction. Before that day the whole part
// counts backwards while the fraction still counts forward from midnight, so -1.25 is
// 29 December 1899 06:00.
//
// Only the years 1600 to 3999 are valid program dates; anything else (and a null date) is
// refused with std::invalid_argument rather than turned into a wrong day.

inline constexpr int kFirstValidYear = 1600;
inline constexpr int kLastValidYear = 3999;

// True for a non-null date within the valid years.
bool IsValidProgramDate(const QDate &date);

double DateToDayNumber(const QDate &date);
// The date and time as shown on the clock (local wall time); the time zone is not converted.
double DateTimeToDayNumber(const QDateTime &dateTime);

QDate DayNumberToDate(double dayNumber);
// Rounded to the nearest millisecond, in local time.
QDateTime DayNumberToDateTime(double dayNumber);

} // namespace quenda
