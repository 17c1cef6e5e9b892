/*
 * Maps aggregate functions and scopes to and from their names, and keeps a running total of one
 * expression over records. The name helpers look names up case-insensitively in fixed tables, and
 * an empty name gives a default rather than an error. An Aggregate is reset, then given add() once
 * per record, and read with result() whenever a value is needed. Sum and Avg share one running
 * sum, and Min and Max share one extreme value.
 */
#include "reports/engine/aggregate.h"
#include "db/expr/node.h"
#include "db/expr/values.h"
#include <stdexcept>

namespace quenda::reports {

namespace {
// Each enum value appears once, so lookups in either direction have a single answer.
constexpr std::pair<AggregateFunction, const char *> kFunctions[] = {
    {AggregateFunction::None, "None"}, {AggregateFunction::Sum, "Sum"}, {AggregateFunction::Count, "Count"},
    {AggregateFunction::Avg, "Avg"},   {AggregateFunction::Min, "Min"}, {AggregateFunction::Max, "Max"}};
constexpr std::pair<AggregateScope, const char *> kScopes[] = {
    {AggregateScope::Band, "Band"}, {AggregateScope::Group, "Group"}, {AggregateScope::Report, "Report"}};

// An unknown name gives nullopt, so the caller can decide how to report it.
template <typename E, size_t N>
std::optional<E> parseName(const std::pair<E, const char *> (&table)[N], const QString &name) {
  for (const auto &[value, text] : table)
    if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}
// A value missing from the table gives an empty string.
template <typename E, size_t N>
QString nameOf(const std::pair<E, const char *> (&table)[N], E value) {
  for (const auto &[v, text] : table)
    if (v == value) return QString::fromLatin1(text);
  return {};
}
} // namespace

QString aggregateFunctionName(AggregateFunction function) { return nameOf(kFunctions, function); }
std::optional<AggregateFunction> parseAggregateFunction(const QString &name) {
  // An empty name means no aggregate (None), while an unknown non-empty name gives nullopt.
  return name.isEmpty() ? std::optional(AggregateFunction::None) : parseName(kFunctions, name);
}
QString aggregateScopeName(AggregateScope scope) { return nameOf(kScopes, scope); }
std::optional<AggregateScope> parseAggregateScope(const QString &name) {
  // An empty scope name defaults to the whole report.
  return name.isEmpty() ? std::optional(AggregateScope::Report) : parseName(kScopes, name);
}

Aggregate::Aggregate(AggregateFunction function, BoundExpression expression)
    : function_(function), expression_(std::move(expression)) {}

void Aggregate::reset() {
  sum_ = 0;
  count_ = 0;
  // integral_ goes back to true, so a new run can again give an integer Sum.
  integral_ = true;
  extreme_ = QVariant();
}

void Aggregate::add() {
  // Without an expression, only Count changes: it counts records, and every other function keeps
  // its reset values.
  if (expression_.isEmpty()) {
    if (function_ == AggregateFunction::Count) ++count_;
    return;
  }
  const QVariant value = expression_.evaluate();
  // Empty values are skipped before counting, so Avg divides only by the non-empty values: 2,
  // empty and 4 give a count of 2 and an Avg of 3.
  if (db::expr::isEmptyValue(value)) return;
  ++count_;
  switch (function_) {
  case AggregateFunction::Sum:
  case AggregateFunction::Avg: {
    if (db::expr::kindOfValue(value) != db::expr::ExprKind::Number)
      throw db::expr::ExprError(QStringLiteral("%1 needs a number, not %2")
                                    .arg(aggregateFunctionName(function_),
                                         QString::fromLatin1(db::expr::kindName(db::expr::kindOfValue(value)))),
                                0);
    // One non-integral value, such as 1.5, makes Sum a double for the rest of the run.
    integral_ = integral_ && db::expr::isIntegral(value);
    sum_ += value.toDouble();
    break;
  }
  case AggregateFunction::Min:
  case AggregateFunction::Max: {
    const auto op = function_ == AggregateFunction::Min ? db::expr::CompareOp::Less : db::expr::CompareOp::Greater;
    try {
      // The first non-empty value seeds extreme_. A comparison that fails on mismatched kinds is
      // rethrown as ExprError, so callers handle one exception type.
      if (extreme_.isNull() || db::expr::compareValues(value, op, extreme_)) extreme_ = value;
    } catch (const std::invalid_argument &e) {
      throw db::expr::ExprError(QString::fromUtf8(e.what()), 0);
    }
    break;
  }
  default: break;
  }
}

QVariant Aggregate::result() const {
  switch (function_) {
  // 2 and 3 give the integer 5, while 2 and 0.5 give 2.5. A Sum with no values gives the integer
  // 0.
  case AggregateFunction::Sum: return integral_ ? QVariant(qlonglong(sum_)) : QVariant(sum_);
  case AggregateFunction::Count: return QVariant(qlonglong(count_));
  // With no values, Avg gives a null QVariant instead of dividing by zero.
  case AggregateFunction::Avg: return count_ == 0 ? QVariant() : QVariant(sum_ / double(count_));
  case AggregateFunction::Min:
  case AggregateFunction::Max: return extreme_;
  // None is not accumulated: it gives the expression's value for the current record.
  case AggregateFunction::None: return expression_.evaluate();
  }
  return {};
}

} // namespace quenda::reports
