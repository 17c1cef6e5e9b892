#pragma once
#include "db/expr/expression.h"

namespace quenda::db::expr {

// Parses the characters [from, to) of text; positions in nodes and errors stay those of text,
// so a part of a longer key expression reports where it sits in the whole.
NodePtr parseRange(const QString &text, int from, int to);

} // namespace quenda::db::expr
