/*
 * Evaluates a parsed expression tree against one row in memory by walking it recursively and
 * fetching field values through the caller's callback. AND and OR chains stop at the first operand
 * that decides them, arithmetic chains fold left to right, and failures from value comparison or
 * from a called function are rethrown as ExprError carrying the node's or operator's position.
 */
#include "db/expr/node.h"
#include "db/expr/values.h"
#include <climits>
#include <cmath>
#include <stdexcept>

namespace quenda::db::expr {

namespace {

class Evaluator {
public:
  explicit Evaluator(const FieldValues &fields) : fields_(fields) {}

  QVariant value(const Node &node) {
    switch (node.kind) {
    case Node::Kind::Constant: return node.value;
    case Node::Kind::Field: return fields_(node.name);
    // truth() counts an empty operand as false, so NOT of an empty value is true.
    case Node::Kind::Not: return !truth(*node.children[0], node.position, "NOT");
    case Node::Kind::And:
      // Stops at the first false operand, so later operands are neither evaluated nor
      // type-checked: an AND whose first operand is false never checks that the second is logical.
      for (size_t i = 0; i < node.children.size(); ++i)
        if (!truth(*node.children[i], operatorAt(node, i), "AND")) return false;
      return true;
    case Node::Kind::Or:
      for (size_t i = 0; i < node.children.size(); ++i)
        if (truth(*node.children[i], operatorAt(node, i), "OR")) return true;
      return false;
    case Node::Kind::Compare: return compare(node);
    case Node::Kind::Arith: return arithmetic(node);
    case Node::Kind::Negate: {
      const QVariant v = value(*node.children[0]);
      const ExprKind kind = kindOfType(v);
      if (kind == ExprKind::Null) return QVariant();
      if (kind != ExprKind::Number) throw ExprError(QStringLiteral("Only a number can be negated"), node.position);
      // Whole numbers stay whole except LLONG_MIN, whose negation does not fit in 64 bits and so
      // becomes a double; an empty value of number type gives an empty number, not an untyped
      // empty.
      if ((v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) && v.toLongLong() != LLONG_MIN)
        return -v.toLongLong();
      if (kindOfValue(v) == ExprKind::Null) return emptyOf(ExprKind::Number);
      return -v.toDouble();
    }
    case Node::Kind::Call: return call(node);
    }
    return QVariant();
  }

private:
  // Where the operator joining children[i] to the chain stands (the first joins the first two).
  static int operatorAt(const Node &chain, size_t i) { return chain.operatorPositions[i == 0 ? 0 : i - 1]; }

  // A logical operand; an empty one counts as false.
  bool truth(const Node &operand, int opPosition, const char *opName) {
    const QVariant v = value(operand);
    const ExprKind kind = kindOfValue(v);
    // kindOfValue also reports a typed but empty value as Null, so any empty operand is false
    // before the type check.
    if (kind == ExprKind::Null) return false;
    if (kind != ExprKind::Logical)
      throw ExprError(QStringLiteral("%1 needs logical operands").arg(QLatin1String(opName)), opPosition);
    return v.toBool();
  }

  QVariant compare(const Node &node) {
    const Node &left = *node.children[0];
    const Node &right = *node.children[1];
    const bool negate = node.compareOp == CompareOp::NotEqual;
    // For Equal and NotEqual with a prefix pattern on the right, the left value is matched by
    // prefix; comparing the bool with negate inverts the match for NotEqual.
    if ((node.compareOp == CompareOp::Equal || negate) && isPrefixPattern(right))
      return matchesPrefix(value(left), prefixOf(right)) != negate;
    // A null constant on either side turns the comparison into an emptiness test of the other
    // operand, inverted for NotEqual.
    if (left.isNullConstant() || right.isNullConstant())
      return isEmptyValue(value(left.isNullConstant() ? right : left)) != negate;
    const QVariant a = value(left), b = value(right);
    try {
      return compareValues(a, node.compareOp, b);
    } catch (const std::invalid_argument &e) {
      throw ExprError(QString::fromStdString(e.what()), node.position);
    }
  }

  // Empty operands give an empty result of the kind the operation yields, so that it still
  // compares as that kind; only an empty value of no known kind gives an untyped empty.
  QVariant arithmetic(const Node &node) {
    // The chain folds left to right: "10 - 3 - 2" computes (10 - 3) - 2 = 5, and each step reports
    // the operator joining child i to the running result.
    QVariant result = value(*node.children[0]);
    for (size_t i = 1; i < node.children.size(); ++i)
      result = arithmetic(result, node.arithOps[i - 1], value(*node.children[i]), node.operatorPositions[i - 1]);
    return result;
  }

  static QVariant arithmetic(const QVariant &a, ArithOp op, const QVariant &b, int position) {
    const ExprKind ka = kindOfType(a), kb = kindOfType(b);
    auto textOrNull = [](ExprKind k) { return k == ExprKind::Text || k == ExprKind::Null; };
    // Plus joins text when one side is text and the other is text or an untyped empty.
    if (op == ArithOp::Add && (ka == ExprKind::Text || kb == ExprKind::Text) && textOrNull(ka) && textOrNull(kb))
      return valueToText(a) + valueToText(b);
    // Outside text joining, an untyped empty operand makes the step an untyped empty.
    if (ka == ExprKind::Null || kb == ExprKind::Null) return QVariant();
    const bool empty = kindOfValue(a) == ExprKind::Null || kindOfValue(b) == ExprKind::Null;
    if (ka == ExprKind::Number && kb == ExprKind::Number) {
      if (empty) return emptyOf(ExprKind::Number);
      // Whole numbers stay whole unless the result overflows; then, as in SQLite, the
      // result is a floating-point number.
      qint64 whole = 0;
      // The builtins report overflow: 9223372036854775807 + 1 overflows, so integral is false and
      // the sum is computed as a double, about 9.22e18.
      const bool integral = isIntegral(a) && isIntegral(b) &&
                            !(op == ArithOp::Add        ? __builtin_add_overflow(a.toLongLong(), b.toLongLong(), &whole)
                              : op == ArithOp::Subtract ? __builtin_sub_overflow(a.toLongLong(), b.toLongLong(), &whole)
                                                        : __builtin_mul_overflow(a.toLongLong(), b.toLongLong(), &whole));
      switch (op) {
      case ArithOp::Add: return integral ? QVariant(qlonglong(whole)) : QVariant(a.toDouble() + b.toDouble());
      case ArithOp::Subtract: return integral ? QVariant(qlonglong(whole)) : QVariant(a.toDouble() - b.toDouble());
      case ArithOp::Multiply: return integral ? QVariant(qlonglong(whole)) : QVariant(a.toDouble() * b.toDouble());
      // Division always yields a double, so 7 / 2 gives 3.5, and a zero divisor gives an empty
      // number instead of an error.
      case ArithOp::Divide: return b.toDouble() == 0 ? emptyOf(ExprKind::Number) : QVariant(a.toDouble() / b.toDouble());
      }
    }
    // Day arithmetic: a date plus or minus a number of days, and the days between two dates.
    if (ka == ExprKind::Date && kb == ExprKind::Number && (op == ArithOp::Add || op == ArithOp::Subtract)) {
      if (empty) return emptyOf(ExprKind::Date);
      // Days are floored, not truncated: a date minus 1.5 adds floor(-1.5), moving two days
      // earlier.
      const double days = op == ArithOp::Add ? b.toDouble() : -b.toDouble();
      return a.toDate().addDays(qint64(std::floor(days)));
    }
    if (ka == ExprKind::Number && kb == ExprKind::Date && op == ArithOp::Add) {
      if (empty) return emptyOf(ExprKind::Date);
      return b.toDate().addDays(qint64(std::floor(a.toDouble())));
    }
    if (ka == ExprKind::Date && kb == ExprKind::Date && op == ArithOp::Subtract) {
      if (empty) return emptyOf(ExprKind::Number);
      // daysTo counts from b to a, so a date ten days after another, minus that other, gives 10.
      return qlonglong(b.toDate().daysTo(a.toDate()));
    }
    throw ExprError(QStringLiteral("These values cannot be used with '%1'")
                        .arg(QLatin1String(op == ArithOp::Add ? "+" : op == ArithOp::Subtract ? "-" : op == ArithOp::Multiply ? "*" : "/")),
                    position);
  }

  QVariant call(const Node &node) {
    QVariantList args;
    // Every argument is evaluated before the call, unlike AND and OR, so IIF evaluates both
    // branches.
    for (const auto &child : node.children) args << value(*child);
    try {
      return node.function->evaluate(args);
    } catch (const std::invalid_argument &e) {
      throw ExprError(QStringLiteral("%1: %2").arg(node.name, QString::fromStdString(e.what())), node.position);
    }
  }

  // Held by reference, so the Evaluator must not outlive the callback; evaluate() uses it only as
  // a temporary.
  const FieldValues &fields_;
};

} // namespace

// node is dereferenced directly, so it must not be null.
QVariant evaluate(const NodePtr &node, const FieldValues &fieldValue) { return Evaluator(fieldValue).value(*node); }

} // namespace quenda::db::expr
