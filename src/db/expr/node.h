#pragma once
#include "db/expr/expression.h"
#include "db/expr/function_registry.h"
#include <vector>

namespace quenda::db::expr {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class ArithOp { Add, Subtract, Multiply, Divide };

// One node of a parsed expression. Nodes are immutable once parsed, so a tree can be
// shared between a dataset's filter and any number of evaluations.
struct Node {
  enum class Kind { Constant, Field, Not, And, Or, Compare, Arith, Negate, Call };

  explicit Node(Kind k) : kind(k) {}

  Kind kind;
  int position = 0;          // where the node starts in the expression text
  QVariant value;            // Constant: QString, qlonglong, double, bool or null (Null)
  QString name;              // Field: the name as written; Call: the function name, upper case
  CompareOp compareOp = CompareOp::Equal;
  // And, Or and Arith hold a whole flat chain ("a AND b AND c", "a + b - c") as one node, so a
  // long chain is walked by loops, not by recursion, and does not count as nesting.
  // operatorPositions[i] is where the operator before children[i + 1] stands; arithOps[i] is
  // that operator for Arith, applied left to right.
  std::vector<ArithOp> arithOps;
  std::vector<int> operatorPositions;
  const FunctionSpec *function = nullptr;  // Call
  std::vector<NodePtr> children;
  // Worked out when the node is made, so that nothing walks a subtree more than once.
  int depth = 1;               // levels of nodes from here down
  bool readsNoField = true;    // see isConstantTree

  bool isNullConstant() const { return kind == Kind::Constant && value.isNull(); }
  bool isTextConstant() const { return kind == Kind::Constant && value.typeId() == QMetaType::QString; }
};

// A text constant ending in "*" on the right of "=" or "<>" asks for a prefix match; the
// prefix is the text without the star.
bool isPrefixPattern(const Node &constant);
QString prefixOf(const Node &constant);

// True when the subtree reads no field, so it can be computed once before a query runs.
inline bool isConstantTree(const Node &node) { return node.readsNoField; }

// Expressions nest at most this deep (SQLite's own limit on expression trees); deeper ones are
// refused with an ExprError before anything walks them.
inline constexpr int kMaxExpressionDepth = 1000;

QString compareOpText(CompareOp op);

} // namespace quenda::db::expr
