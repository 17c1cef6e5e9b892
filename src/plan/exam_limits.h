#pragma once
#include "base/limits.h"
#include <QDate>
#include <QString>
#include <optional>

namespace quenda::plan {

// How an exam computes one limit from its reference value.
struct LimitRule {
  bool flag = false;
  std::optional<Decimal> multiplier;
  std::optional<Decimal> constant;
};
using LimitRules = PerLimit<LimitRule>;

// reference x multiplier + constant when the flag is set (an empty number counts as 0), else
// empty. std::overflow_error when the result does not fit a stored decimal.
std::optional<Decimal> CalcLimit(const LimitRule &rule, const std::optional<Decimal> &reference);
LimitValues CalcLimits(const LimitRules &rules, const std::optional<Decimal> &reference);

// The date the next test is due: the interval after the last test, months clamped to the
// length of the target month; empty without a last test, with a count of 0 or outside the
// valid years. A unit other than "D" counts as months.
QDate NextTestDue(const QDate &lastTest, int count, const QString &unit);

// The status letter of one test: its value judged against the limits in force for it, with
// the exam's test type and flags.
QString TestStatus(int testType, const LimitFlags &flags, const LimitValues &limits, const std::optional<Decimal> &value);

} // namespace quenda::plan
