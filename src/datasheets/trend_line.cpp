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
                        const TrendLimits &limits) {
  TrendDays days;
  if (line.slopePerDay == 0 || !IsValidProgramDate(lastDate)) return days;
  const double d = wholeDay(lastDate);
  auto limit = [](const std::optional<Decimal> &l) { return l.value_or(Decimal()); };
  if (line.slopePerDay > 0) {
    if (limits.UR_Flag && lastValue < limit(limits.UR_Limit)) days.reqActionDays = daysTo(limit(limits.UR_Limit), line, d);
    if (limits.UA_Flag && lastValue < limit(limits.UA_Limit)) days.alertDays = daysTo(limit(limits.UA_Limit), line, d);
  } else {
    if (limits.LR_Flag && lastValue > limit(limits.LR_Limit)) days.reqActionDays = daysTo(limit(limits.LR_Limit), line, d);
    if (limits.LA_Flag && lastValue > limit(limits.LA_Limit)) days.alertDays = daysTo(limit(limits.LA_Limit), line, d);
  }
  return days;
}

std::optional<int> PercentageChange(const Decimal &value, const std::optional<Decimal> &previous) {
  if (!previous || previous->isZero()) return std::nullopt;
  const double change = (value - *previous).toDouble() / previous->toDouble() * 100.0;
  if (!std::isfinite(change) || std::fabs(change) > std::numeric_limits<int>::max()) return std::nullopt;
  return int(RoundHalfEven(change));
}

} // namespace quenda
