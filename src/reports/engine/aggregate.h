#pragma once
#include "reports/engine/report_expression.h"
#include <QString>
#include <QVariant>
#include <optional>

namespace quenda::reports {

enum class AggregateFunction { None, Sum, Count, Avg, Min, Max };
// Over which records a total runs: the records of its band's pipeline under the current
// master record (Band), of the current group (Group), or of the whole report (Report).
enum class AggregateScope { Band, Group, Report };

QString aggregateFunctionName(AggregateFunction function);
std::optional<AggregateFunction> parseAggregateFunction(const QString &name);
QString aggregateScopeName(AggregateScope scope);
std::optional<AggregateScope> parseAggregateScope(const QString &name);

// A running Sum/Count/Avg/Min/Max of an expression over the records it is given.
class Aggregate {
public:
  Aggregate(AggregateFunction function, BoundExpression expression);

  void reset();
  // Takes the expression's value for the current record (Count counts non-empty values,
  // or records when there is no expression). Throws db::expr::ExprError.
  void add();
  QVariant result() const;

private:
  AggregateFunction function_;
  BoundExpression expression_;
  double sum_ = 0;
  qint64 count_ = 0;
  bool integral_ = true;
  QVariant extreme_;
};

} // namespace quenda::reports
