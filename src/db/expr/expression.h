#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quenda::db::expr {

// The kinds of value a column holds, as far as expressions care.
enum class ValueType { Text, Integer, Float, Decimal, Logical, Date, Timestamp, Memo, Binary };

// How a field name of an expression is reached in SQL.
struct ColumnInfo {
  QString sql;     // SQL text naming the column, already quoted, e.g. "\"COMP_ID\"" or "t.\"COMP_ID\""
  ValueType type;
};

// Resolves a field name (matched without regard to case); nullopt for an unknown field.
using ColumnResolver = std::function<std::optional<ColumnInfo>(const QString &name)>;

// A piece of SQL with positional "?" placeholders and the values to bind to them, in order.
struct SqlFragment {
  QString sql;
  QVariantList params;
};

// A malformed expression or an unknown field. position is the 0-based character offset in
// the expression text where the problem was found; what() names it as well.
class ExprError : public std::runtime_error {
public:
  ExprError(const QString &message, int position);
  int position() const { return position_; }

private:
  int position_;
};

struct Node;  // parsed expression tree, defined in the implementation
using NodePtr = std::shared_ptr<const Node>;

// Parses a filter or report expression; throws ExprError.
NodePtr parse(const QString &text);

// Turns a filter expression into the body of a WHERE clause over bound values.
// An empty (all blank) text gives an empty fragment (no filter). Throws ExprError.
SqlFragment filterToSql(const QString &text, const ColumnResolver &columns);
SqlFragment toSql(const NodePtr &node, const ColumnResolver &columns);

// An index key expression, e.g. "COMP_ID;SeqNo", "UPPER(NAME)", "COMP_ID;DESCEND(TestDate)":
// one SQL term per key part, in order, each usable in ORDER BY and CREATE INDEX.
struct KeyPart {
  QString sql;          // e.g. "\"COMP_ID\"" or "upper(\"NAME\")"
  ValueType type;       // the value type of the term
  bool descending = false;
};
std::vector<KeyPart> indexKeyToSql(const QString &keyExpression, const ColumnResolver &columns);

// Evaluates an expression against one row in memory (report expressions, calculated values).
// fieldValue returns the value of a field by name (throws ExprError for an unknown one).
using FieldValues = std::function<QVariant(const QString &name)>;
QVariant evaluate(const NodePtr &node, const FieldValues &fieldValue);

} // namespace quenda::db::expr
