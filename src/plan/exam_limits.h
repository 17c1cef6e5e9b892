#pragma once
#include "base/decimal.h"
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace quenda::plan {

// The four acceptance limits, in the order the rules treat them.
enum LimitKind { UR, UA, LA, LR };
inline constexpr std::array<LimitKind, 4> kLimitKinds = {UR, UA, LA, LR};
// "UR", "UA", "LA", "LR": the prefix of the limit's fields (UR_Flag, UR_Limit, ...).
QString limitPrefix(LimitKind kind);
// The fields of one limit, and their names ("UR_Flag", "LA_Limit", ...), made once.
enum class LimitField { Flag, Multiplier, Constant, Limit };
const QString &limitFieldName(LimitKind kind, LimitField field);

using Limits = std::array<std::optional<Decimal>, 4>;
using LimitFlags = std::array<bool, 4>;

// How an exam computes one limit from its reference value.
struct LimitRule {
  bool flag = false;
  std::optional<Decimal> multiplier;
  std::optional<Decimal> constant;
};
using LimitRules = std::array<LimitRule, 4>;

// reference x multiplier + constant when the flag is set (an empty number counts as 0), else
// empty. std::overflow_error when the result does not fit a stored decimal.
std::optional<Decimal> CalcLimit(const LimitRule &rule, const std::optional<Decimal> &reference);
Limits CalcLimits(const LimitRules &rules, const std::optional<Decimal> &reference);

// The date the next test is due: the interval after the last test, months clamped to the
// length of the target month; empty without a last test, with a count of 0 or outside the
// valid years. A unit other than "D" counts as months.
QDate NextTestDue(const QDate &lastTest, int count, const QString &unit);

// The status letter of one test: its value judged against the limits in force for it, with
// the exam's test type and flags.
QString TestStatus(int testType, const LimitFlags &flags, const Limits &limits,
                   const std::optional<Decimal> &value);

} // namespace quenda::plan
