#include "plan/exam_limits.h"
#include "base/intervals.h"
#include "base/status.h"

namespace quenda::plan {

QString limitPrefix(LimitKind kind) {
  static const char *const prefixes[] = {"UR", "UA", "LA", "LR"};
  return prefixes[kind];
}

const QString &limitFieldName(LimitKind kind, LimitField field) {
  static const auto names = [] {
    std::array<std::array<QString, 4>, 4> all;
    const char *const suffixes[] = {"_Flag", "_Multiplier", "_Constant", "_Limit"};
    for (LimitKind k : kLimitKinds)
      for (int f = 0; f < 4; ++f) all[k][f] = limitPrefix(k) + suffixes[f];
    return all;
  }();
  return names[kind][int(field)];
}

std::optional<Decimal> CalcLimit(const LimitRule &rule, const std::optional<Decimal> &reference) {
  if (!rule.flag) return std::nullopt;
  return reference.value_or(Decimal()) * rule.multiplier.value_or(Decimal()) +
         rule.constant.value_or(Decimal());
}

Limits CalcLimits(const LimitRules &rules, const std::optional<Decimal> &reference) {
  Limits limits;
  for (LimitKind kind : kLimitKinds) limits[kind] = CalcLimit(rules[kind], reference);
  return limits;
}

QDate NextTestDue(const QDate &lastTest, int count, const QString &unit) {
  return AddInterval(lastTest, unit == "D" ? unit : QString("M"), count);
}

QString TestStatus(int testType, const LimitFlags &flags, const Limits &limits,
                   const std::optional<Decimal> &value) {
  StatusValues v;
  v.value = value;
  v.Test_Type = testType;
  v.UR_Flag = flags[UR];
  v.UR_Limit = limits[UR];
  v.UA_Flag = flags[UA];
  v.UA_Limit = limits[UA];
  v.LA_Flag = flags[LA];
  v.LA_Limit = limits[LA];
  v.LR_Flag = flags[LR];
  v.LR_Limit = limits[LR];
  return EvaluateStatus(v);
}

} // namespace quenda::plan
