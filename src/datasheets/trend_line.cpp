#include "datasheets/trend_line.h"
#include "base/day_numbers.h"
#include <cmath>
#include <limits>

namespace quenda {

namespace {

// The whole day number of a date (days since 30 December 1899).
double wholeDay(const QDate &date) { return std::floor(DateToDayNumber(date)); }

// Days to the limit, or nothing when the figure is no day count at all.
std::optional<int> daysTo(const Decimal &limit, const TrendLine &line, double day) {
  const double days = (limit.toDouble() - line.intercept) / line.slopePerDay;
  if (!std::isfinite(days)) return std::nullopt;
  const double result = double(RoundHalfEven(days)) - day;
  if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(result);
}

} // namespace

qint64 RoundHalfEven(double value) { return qint64(std::nearbyint(value)); }

TrendLine CalcTrendLine(const std::array<TrendPoint, 3> &points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const TrendPoint &p : points) {
    if (!IsValidProgramDate(p.testDate)) return {};
    const double x = wholeDay(p.testDate) / 1000.0;
    const double y = p.value.value_or(Decimal()).toDouble();
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double den = 3 * sxx - sx * sx;
  // Three tests on one date leave no line; rounding may leave a trace of one, far below what
  // two dates one day apart give (about 1e-9 of the sum of squares).
  if (std::fabs(den) <= 1e-12 * sxx) return {};
  TrendLine line;
  line.slopePerDay = (3 * sxy - sx * sy) / den / 1000.0;
  line.intercept = (sxx * sy - sx * sxy) / den;
  if (!std::isfinite(line.slopePerDay) || !std::isfinite(line.intercept)) return {};
  return line;
}

TrendDays CalcTrendDays(const TrendLine &line, const QDate &lastDate, const Decimal &lastValue,
                        const LimitSet &limits) {
  TrendDays days;
  if (line.slopePerDay == 0 || !IsValidProgramDate(lastDate)) return days;
  const double d = wholeDay(lastDate);
  const bool rising = line.slopePerDay > 0;
  // Days only to a limit the exam has (its flag set) and that has a value, not yet reached.
  const auto toward = [&](LimitKind kind) -> std::optional<int> {
    const std::optional<Decimal> &limit = limits.values[kind];
    if (!limits.flags[kind] || !limit || limits.beyond(kind, lastValue)) return std::nullopt;
    return daysTo(*limit, line, d);
  };
  days.reqActionDays = toward(rising ? LimitKind::UR : LimitKind::LR);
  days.alertDays = toward(rising ? LimitKind::UA : LimitKind::LA);
  return days;
}

std::optional<int> PercentageChange(const Decimal &value, const std::optional<Decimal> &previous) {
  if (!previous || previous->isZero()) return std::nullopt;
  const double change = (value - *previous).toDouble() / previous->toDouble() * 100.0;
  if (!std::isfinite(change) || std::fabs(change) > std::numeric_limits<int>::max()) return std::nullopt;
  return int(RoundHalfEven(change));
}

} // namespace quenda
