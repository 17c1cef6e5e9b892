#pragma once
#include "db/expr/expression.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace quenda::db {
class Field;
}

namespace quenda::reports {

// A field's value in the form expressions work with (Decimal as double, integers as qlonglong).
QVariant expressionValue(const db::Field &field);

// A report expression parsed once, with every field name it reads resolved to a field of the
// report's pipelines, so that evaluating it for each record costs no look-up by name.
class BoundExpression {
public:
  using Resolver = std::function<const db::Field *(const QString &name)>;

  BoundExpression() = default;
  // Throws db::expr::ExprError for text that does not parse or names a field resolve() does
  // not know (resolve returns nullptr).
  BoundExpression(const QString &text, const Resolver &resolve);

  bool isEmpty() const { return !node_; }
  QString text() const { return text_; }
  // The value for the pipelines' current records; throws db::expr::ExprError.
  QVariant evaluate() const;

private:
  QString text_;
  db::expr::NodePtr node_;
  QHash<QString, const db::Field *> fields_;  // by upper-case name
};

// The text of a value with an optional display format: number patterns such as "#,##0.00"
// for numbers, Qt date patterns ("yyyy-MM-dd") for dates and timestamps.
QString formatValue(const QVariant &value, const QString &format);

} // namespace quenda::reports
