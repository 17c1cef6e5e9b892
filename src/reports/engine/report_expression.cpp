/*
 * Bridges dataset fields and report expressions: field values are converted into the types
 * expressions use, expressions are parsed and bound to fields once, and results are turned into
 * display text. A BoundExpression resolves every field name at construction into a hash keyed by
 * upper-case name, so evaluate only looks in that hash for the current record's values.
 */
#include "reports/engine/report_expression.h"
#include "base/decimal.h"
#include "db/expr/node.h"
#include "db/expr/values.h"
#include "db/field.h"
#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace quenda::reports {

using db::expr::ExprError;
using db::expr::Node;

QVariant expressionValue(const db::Field &field) {
  const QVariant v = field.value();
  if (v.isNull()) return v;
  // Decimal becomes double, so digits past double precision are lost; 32-bit and smaller integers
  // widen to qlonglong, and other types pass unchanged.
  if (v.typeId() == QMetaType::fromType<Decimal>().id()) return v.value<Decimal>().toDouble();
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
    return QVariant(v.toLongLong());
  default:
    return v;
  }
}

namespace {
// Depth-first; a name read twice is listed twice and simply inserted again under the same key.
void collectFields(const Node &node, QStringList &names) {
  if (node.kind == Node::Kind::Field) names << node.name;
  for (const auto &child : node.children) collectFields(*child, names);
}
} // namespace

BoundExpression::BoundExpression(const QString &text, const Resolver &resolve) : text_(text) {
  node_ = db::expr::parse(text);
  QStringList names;
  collectFields(*node_, names);
  for (const QString &name : names) {
    const db::Field *field = resolve(name);
    if (!field) throw ExprError(QStringLiteral("Unknown field %1").arg(name), text.indexOf(name));
    fields_.insert(name.toUpper(), field);
  }
}

QVariant BoundExpression::evaluate() const {
  // A default-constructed expression evaluates to null.
  if (!node_) return {};
  return db::expr::evaluate(node_, [this](const QString &name) -> QVariant {
    const db::Field *field = fields_.value(name.toUpper());
    if (!field) throw ExprError(QStringLiteral("Unknown field %1").arg(name), 0);
    return expressionValue(*field);
  });
}

QString formatValue(const QVariant &value, const QString &format) {
  // Null gives empty text whatever the format.
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::fromType<Decimal>().id()) {
    return format.isEmpty() ? value.value<Decimal>().toString(2) : db::formatNumber(value.value<Decimal>().toDouble(), format);
  }
  switch (value.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
    return format.isEmpty() ? QLocale::c().toString(value.toDouble(), 'g', 15) : db::formatNumber(value.toDouble(), format);
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return format.isEmpty() ? QString::number(value.toLongLong()) : db::formatNumber(value.toDouble(), format);
  case QMetaType::QDate:
    return value.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
  case QMetaType::QDateTime:
    return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : format);
  case QMetaType::Bool:
    // The format is ignored for booleans.
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  default:
    return db::expr::valueToText(value);
  }
}

} // namespace quenda::reports
