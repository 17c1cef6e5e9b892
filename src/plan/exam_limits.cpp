/*
 * Implements the limit, due-date and status arithmetic by delegating to base helpers: AddInterval
 * for dates and EvaluateStatus for the status letter.
 */
#include "plan/exam_limits.h"
#include "base/intervals.h"
#include "base/status.h"

namespace quenda::plan {

std::optional<Decimal> CalcLimit(const LimitRule &rule, const std::optional<Decimal> &reference) {
  // An unset flag gives an empty limit whatever the reference.
  if (!rule.flag) return std::nullopt;
  // Reference 10, multiplier 1.5, constant -2 give 13; no reference with constant 5 gives 5.
  return reference.value_or(Decimal()) * rule.multiplier.value_or(Decimal()) +
         rule.constant.value_or(Decimal());
}

LimitValues CalcLimits(const LimitRules &rules, const std::optional<Decimal> &reference) {
  LimitValues limits;
  for (LimitKind kind : kLimitKinds) limits[kind] = CalcLimit(rules[kind], reference);
  return limits;
}

QDate NextTestDue(const QDate &lastTest, int count, const QString &unit) {
  // Every unit other than "D" is passed on as "M".
  return AddInterval(lastTest, unit == "D" ? unit : QString("M"), count);
}

QString TestStatus(int testType, const LimitFlags &flags, const LimitValues &limits, const std::optional<Decimal> &value) {
  return EvaluateStatus({value, testType, {flags, limits}});
}

} // namespace quenda::plan
