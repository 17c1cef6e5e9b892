#pragma once
#include "base/limits.h"
#include <QDate>
#include <array>
#include <optional>

namespace quenda {

// A test as the trend of a sheet row sees it.
struct TrendPoint {
  QDate testDate;
  std::optional<Decimal> value;  // empty counts as 0
};

// The least-squares line through three tests: value = a + m * day number.
struct TrendLine {
  double slopePerDay = 0;  // m
  double intercept = 0;    // a, the value at day number 0
};

// The line through three consecutive tests. The day numbers are taken in thousands for the
// sums, so the figures stay small; tests that share one date have no line (m = a = 0).
TrendLine CalcTrendLine(const std::array<TrendPoint, 3> &points);

// Rounds to the nearest integer, halves to the even neighbour.
qint64 RoundHalfEven(double value);

// Days after the test at lastDate (value lastValue) until the line reaches the required-action
// and the alert limit. A rising line counts towards the upper limits, a falling one towards
// the lower limits, each only when the exam has the limit (its flag is set and it has a
// value) and while the value has not reached it yet; a flat line gives none. An empty field
// stays as it was.
struct TrendDays {
  std::optional<int> alertDays;
  std::optional<int> reqActionDays;
};
TrendDays CalcTrendDays(const TrendLine &line, const QDate &lastDate, const Decimal &lastValue,
                        const LimitSet &limits);

// The change from the previous value in whole percent; empty without a previous value or
// when it is 0.
std::optional<int> PercentageChange(const Decimal &value, const std::optional<Decimal> &previous);

} // namespace quenda
