#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace quenda::db::expr {

// What a (sub)expression yields, as far as translation to SQL is concerned. Null is the
// kind of the Null constant only.
enum class ExprKind { Text, Number, Logical, Date, Timestamp, Null };

// A translated (sub)expression: SQL text with "?" placeholders and their values in order.
struct SqlTerm {
  QString sql;
  QVariantList params;
  ExprKind kind = ExprKind::Text;
  // Text only: the value never ends in blanks (stored CHARACTER columns, rtrim results), so
  // it can be compared as it is; otherwise comparisons wrap it in rtrim().
  bool trimmed = true;
  // Set when the term is a constant; it then is "?" with the value as its one parameter.
  std::optional<QVariant> constant;
};

// A function of the expression language. evaluate gets the argument values (QString, qlonglong,
// double, bool, QDate, QDateTime or null); toSql gets the translated arguments. Either throws
// std::invalid_argument for unusable input, which reaches the caller as an ExprError at the
// call's position. A function without toSql serves report expressions and constant arguments
// only; in a filter over field values it is refused.
struct FunctionSpec {
  QString name;  // upper case
  int minArgs = 0;
  int maxArgs = 0;
  std::function<QVariant(const QVariantList &args)> evaluate;
  std::function<SqlTerm(const std::vector<SqlTerm> &args)> toSql;
};

// Adds a function (or replaces one of the same name); names are matched without regard to case.
void registerFunction(FunctionSpec spec);
const FunctionSpec *findFunction(const QString &name);

} // namespace quenda::db::expr
