#include "db/expr/node.h"
#include "db/expr/parser.h"
#include "db/expr/values.h"
#include <stdexcept>

// Filters become WHERE clauses that select exactly the rows evaluate() accepts. Every boolean
// term may come out NULL in SQL (a comparison with an empty column); AND and OR treat that as
// false already, and NOT is written "IS NOT 1" so that it does too.
namespace quenda::db::expr {

namespace {

CompareOp mirrored(CompareOp op) {
  switch (op) {
  case CompareOp::Less: return CompareOp::Greater;
  case CompareOp::LessEqual: return CompareOp::GreaterEqual;
  case CompareOp::Greater: return CompareOp::Less;
  case CompareOp::GreaterEqual: return CompareOp::LessEqual;
  default: return op;
  }
}

// The smallest text above every text that begins with prefix (code point order, which is the
// byte order SQLite's BINARY collation uses on UTF-8); nullopt when there is none.
std::optional<QString> prefixUpperBound(const QString &prefix) {
  QList<uint> points = prefix.toUcs4();
  while (!points.isEmpty()) {
    uint &last = points.last();
    if (last < 0x10FFFF) {
      ++last;
      if (last == 0xD800) last = 0xE000;  // surrogates are not characters
      return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
    }
    points.removeLast();
  }
  return std::nullopt;
}

QVariant bindable(const QVariant &value) {
  switch (kindOfValue(value)) {
  case ExprKind::Date: return dateToSql(value.toDate());
  case ExprKind::Timestamp: return timestampToSql(value.toDateTime());
  case ExprKind::Logical: return qlonglong(value.toBool() ? 1 : 0);
  case ExprKind::Number:
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ? QVariant(value.toDouble())
                                                                                      : QVariant(value.toLongLong());
  case ExprKind::Text: return value.toString();
  case ExprKind::Null: return QVariant();
  }
  return value;
}

// Assembles SQL left to right so that parameters stay in the order of their placeholders.
struct Builder {
  QString sql;
  QVariantList params;
  Builder &text(const QString &s) { sql += s; return *this; }
  Builder &term(const SqlTerm &t) { sql += t.sql; params += t.params; return *this; }
  Builder &value(const QVariant &v) { sql += QLatin1Char('?'); params << bindable(v); return *this; }
  SqlTerm done(ExprKind kind = ExprKind::Logical) const {
    SqlTerm t;
    t.sql = sql;
    t.params = params;
    t.kind = kind;
    return t;
  }
};

class Translator {
public:
  Translator(const ColumnResolver &columns, bool keyMode) : columns_(columns), keyMode_(keyMode) {}

  SqlTerm translate(const Node &node) {
    if (node.kind == Node::Kind::Constant) return constant(node.value, node.position);
    if (isConstantTree(node)) {
      // Worked out once here; the result is bound like any constant.
      return constant(evaluate(std::make_shared<const Node>(node), [](const QString &) { return QVariant(); }), node.position);
    }
    switch (node.kind) {
    case Node::Kind::Field: return field(node);
    case Node::Kind::Not: {
      const SqlTerm operand = logical(*node.children[0], node.position, "NOT");
      return Builder().text(QStringLiteral("(")).term(operand).text(QStringLiteral(") IS NOT 1")).done();
    }
    case Node::Kind::And:
    case Node::Kind::Or: {
      const char *name = node.kind == Node::Kind::And ? "AND" : "OR";
      std::vector<SqlTerm> terms;
      terms.reserve(node.children.size());
      qsizetype length = 0;
      for (size_t i = 0; i < node.children.size(); ++i) {
        terms.push_back(logical(*node.children[i], node.operatorPositions[i == 0 ? 0 : i - 1], name));
        length += terms.back().sql.size() + 6;
      }
      Builder out;
      out.sql.reserve(length);
      joinBalanced(out, terms, 0, terms.size(), QStringLiteral(" %1 ").arg(QLatin1String(name)));
      return out.done();
    }
    case Node::Kind::Compare: return compare(node);
    case Node::Kind::Arith: return arithmetic(node);
    case Node::Kind::Negate: {
      const SqlTerm a = translate(*node.children[0]);
      if (a.kind != ExprKind::Number) throw ExprError(QStringLiteral("Only a number can be negated"), node.position);
      return Builder().text(QStringLiteral("(-")).term(a).text(QStringLiteral(")")).done(ExprKind::Number);
    }
    case Node::Kind::Call: return call(node);
    case Node::Kind::Constant: break;
    }
    return constant(node.value, node.position);
  }

private:
  SqlTerm constant(const QVariant &value, int position) {
    SqlTerm t;
    t.kind = kindOfType(value);  // an empty result of a function keeps its kind
    t.constant = value;
    t.trimmed = !(t.kind == ExprKind::Text && value.toString().endsWith(QLatin1Char(' ')));
    if (keyMode_) {
      // Index definitions cannot carry bound values; whole numbers (SUBSTR positions) are fine.
      if (t.kind != ExprKind::Number || (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int))
        throw ExprError(QStringLiteral("An index key can hold whole numbers as its only constants"), position);
      t.sql = QString::number(value.toLongLong());
      return t;
    }
    if (kindOfValue(value) == ExprKind::Null) {
      t.sql = QStringLiteral("NULL");
      return t;
    }
    t.sql = QStringLiteral("?");
    t.params << bindable(value);
    return t;
  }

  SqlTerm field(const Node &node) {
    const auto info = columns_(node.name);
    if (!info) throw ExprError(QStringLiteral("Unknown field %1").arg(node.name), node.position);
    SqlTerm t;
    t.sql = info->sql;
    t.kind = kindOfColumn(info->type);
    // CHARACTER values are stored right-trimmed; memo text is kept as typed.
    t.trimmed = info->type != ValueType::Memo;
    return t;
  }

  SqlTerm logical(const Node &operand, int opPosition, const char *opName) {
    SqlTerm t = translate(operand);
    if (t.kind != ExprKind::Logical && t.kind != ExprKind::Null)
      throw ExprError(QStringLiteral("%1 needs logical operands").arg(QLatin1String(opName)), opPosition);
    return t;
  }

  // Joins a chain of AND or OR terms in balanced groups: the same rows as joining them left to
  // right, but SQLite's own expression depth stays small however long the chain is.
  static void joinBalanced(Builder &out, const std::vector<SqlTerm> &terms, size_t from, size_t to, const QString &separator) {
    if (to - from == 1) {
      out.term(terms[from]);
      return;
    }
    const size_t middle = from + (to - from + 1) / 2;
    out.text(QStringLiteral("("));
    joinBalanced(out, terms, from, middle, separator);
    out.text(separator);
    joinBalanced(out, terms, middle, to, separator);
    out.text(QStringLiteral(")"));
  }

  // A logical operand may itself be a comparison; SQL ranks "<" above "=", so it is enclosed.
  static SqlTerm operand(SqlTerm t) {
    if (t.kind == ExprKind::Logical && !t.constant && t.sql.contains(QLatin1Char(' ')))
      t.sql = QStringLiteral("(%1)").arg(t.sql);
    return t;
  }

  static SqlTerm comparable(const SqlTerm &t) {
    if (t.kind != ExprKind::Text || t.trimmed) return t;
    return Builder().text(QStringLiteral("rtrim(")).term(t).text(QStringLiteral(")")).done(ExprKind::Text);
  }

  SqlTerm compare(const Node &node) {
    const Node &left = *node.children[0];
    const Node &right = *node.children[1];
    CompareOp op = node.compareOp;
    const bool equality = op == CompareOp::Equal || op == CompareOp::NotEqual;
    if (equality && isPrefixPattern(right)) return prefixMatch(translate(left), prefixOf(right), op == CompareOp::NotEqual);
    if (left.isNullConstant() || right.isNullConstant())
      return emptiness(translate(left.isNullConstant() ? right : left), op == CompareOp::NotEqual);

    SqlTerm a = operand(translate(left)), b = operand(translate(right));
    int constantPosition = right.position;
    if (a.constant && !b.constant) {
      std::swap(a, b);
      op = mirrored(op);
      constantPosition = left.position;
    }
    try {
      if (b.constant) return compareWithConstant(a, op, *b.constant, node.position, constantPosition);
      return compareTerms(a, op, b, node.position);
    } catch (const std::invalid_argument &e) {
      throw ExprError(QString::fromStdString(e.what()), node.position);
    }
  }

  SqlTerm prefixMatch(SqlTerm x, const QString &prefix, bool negate) {
    if (x.kind == ExprKind::Logical)
      x = Builder().text(QStringLiteral("CAST(")).term(x).text(QStringLiteral(" AS TEXT)")).done(ExprKind::Text);
    x = comparable(asTextTerm(x));
    if (prefix.isEmpty()) return constant(!negate, 0);  // every value begins with nothing
    Builder b;
    const auto upper = prefixUpperBound(prefix);
    b.text(QStringLiteral("(")).term(x).text(QStringLiteral(" >= ")).value(prefix);
    if (upper) b.text(QStringLiteral(" AND ")).term(x).text(QStringLiteral(" < ")).value(*upper);
    b.text(QStringLiteral(")"));
    if (negate) b.text(QStringLiteral(" IS NOT 1"));
    return b.done();
  }

  SqlTerm emptiness(const SqlTerm &operand, bool negate) {
    const SqlTerm x = comparable(operand);
    Builder b;
    if (x.kind == ExprKind::Text) {
      if (negate) b.text(QStringLiteral("(")).term(x).text(QStringLiteral(" IS NOT NULL AND ")).term(x).text(QStringLiteral(" <> '')"));
      else b.text(QStringLiteral("(")).term(x).text(QStringLiteral(" IS NULL OR ")).term(x).text(QStringLiteral(" = '')"));
    } else {
      b.term(x).text(negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    return b.done();
  }

  // Reads a constant as the kind of the value it is compared with.
  QVariant adapt(ExprKind target, const QVariant &value, int position) {
    const ExprKind kind = kindOfType(value);
    if (kind == target || kind == ExprKind::Null) return value;
    auto mismatch = [&] {
      return ExprError(QStringLiteral("Cannot compare %1 with %2").arg(QLatin1String(kindName(target)), QLatin1String(kindName(kind))), position);
    };
    if (kind == ExprKind::Text) {
      const QString text = value.toString();
      if (rightTrimmed(text).isEmpty() && target != ExprKind::Text) return emptyOf(target);
      switch (target) {
      case ExprKind::Number: {
        const auto number = parseNumberText(text);
        if (!number) throw ExprError(QStringLiteral("'%1' is not a number").arg(text), position);
        return *number;
      }
      case ExprKind::Date: {
        const QDate date = parseDateText(text);
        if (!date.isValid()) throw ExprError(QStringLiteral("'%1' is not a valid date").arg(text), position);
        return date;
      }
      case ExprKind::Timestamp: {
        const QDateTime stamp = parseTimestampText(text);
        if (stamp.isValid()) return stamp;
        const QDate date = parseDateText(text);
        if (!date.isValid()) throw ExprError(QStringLiteral("'%1' is not a valid date").arg(text), position);
        return date;
      }
      default: throw mismatch();
      }
    }
    if (target == ExprKind::Date && kind == ExprKind::Timestamp) return value.toDateTime().date();
    if (target == ExprKind::Timestamp && kind == ExprKind::Date) return value;
    // A text value against a date compares with the stored form of the date.
    if (target == ExprKind::Text && (kind == ExprKind::Date || kind == ExprKind::Timestamp)) return valueToText(value);
    throw mismatch();
  }

  SqlTerm compareWithConstant(const SqlTerm &operand, CompareOp op, const QVariant &raw, int opPosition, int constantPosition) {
    const SqlTerm x = comparable(operand);
    const QVariant c = adapt(x.kind, raw, constantPosition);
    const QString opText = QStringLiteral(" %1 ").arg(compareOpText(op));

    if (x.kind == ExprKind::Timestamp && kindOfValue(c) == ExprKind::Date) return timestampAgainstDate(x, op, c.toDate());

    // How an empty (NULL) operand would compare decides whether NULL rows join in.
    bool emptyMatches;
    QVariant bound = c;
    switch (x.kind) {
    case ExprKind::Text:
      bound = rightTrimmed(valueToText(c));
      emptyMatches = compareValues(QString(), op, bound);
      break;
    case ExprKind::Logical:
      bound = kindOfValue(c) == ExprKind::Logical && c.toBool();
      emptyMatches = compareValues(false, op, bound);
      break;
    default:
      if (kindOfValue(c) == ExprKind::Null) {
        if (op == CompareOp::Equal || op == CompareOp::NotEqual) return emptiness(x, op == CompareOp::NotEqual);
        return constant(false, opPosition);
      }
      emptyMatches = op == CompareOp::NotEqual;
      break;
    }
    Builder b;
    if (emptyMatches) b.text(QStringLiteral("("));
    b.term(x).text(opText).value(bound);
    if (emptyMatches) b.text(QStringLiteral(" OR ")).term(x).text(QStringLiteral(" IS NULL)"));
    return b.done();
  }

  // A timestamp against a date compares the day only; written as ranges so an index helps.
  SqlTerm timestampAgainstDate(const SqlTerm &x, CompareOp op, const QDate &day) {
    const QDate next = day.addDays(1);
    Builder b;
    switch (op) {
    case CompareOp::Equal:
      b.text(QStringLiteral("(")).term(x).text(QStringLiteral(" >= ")).value(day).text(QStringLiteral(" AND ")).term(x).text(QStringLiteral(" < ")).value(next).text(QStringLiteral(")"));
      break;
    case CompareOp::NotEqual:
      b.text(QStringLiteral("(")).term(x).text(QStringLiteral(" IS NULL OR ")).term(x).text(QStringLiteral(" < ")).value(day)
          .text(QStringLiteral(" OR ")).term(x).text(QStringLiteral(" >= ")).value(next).text(QStringLiteral(")"));
      break;
    case CompareOp::Less: b.term(x).text(QStringLiteral(" < ")).value(day); break;
    case CompareOp::LessEqual: b.term(x).text(QStringLiteral(" < ")).value(next); break;
    case CompareOp::Greater: b.term(x).text(QStringLiteral(" >= ")).value(next); break;
    case CompareOp::GreaterEqual: b.term(x).text(QStringLiteral(" >= ")).value(day); break;
    }
    return b.done();
  }

  static SqlTerm datePart(const SqlTerm &t) {
    if (t.kind != ExprKind::Timestamp) return t;
    return Builder().text(QStringLiteral("substr(")).term(t).text(QStringLiteral(",1,10)")).done(ExprKind::Date);
  }

  SqlTerm compareTerms(SqlTerm a, CompareOp op, SqlTerm b, int position) {
    if ((a.kind == ExprKind::Date && b.kind == ExprKind::Timestamp) || (a.kind == ExprKind::Timestamp && b.kind == ExprKind::Date)) {
      a = datePart(a);
      b = datePart(b);
    }
    // Only a text constant is read as the kind it meets; a text computed per row is not
    // compared with a number, date or timestamp, as the rows' texts need not read as one.
    if (a.kind != b.kind)
      throw ExprError(QStringLiteral("Cannot compare %1 with %2").arg(QLatin1String(kindName(a.kind)), QLatin1String(kindName(b.kind))), position);
    a = comparable(a);
    b = comparable(b);
    Builder out;
    if (a.kind == ExprKind::Text || b.kind == ExprKind::Text || a.kind == ExprKind::Logical) {
      // An empty text is "", an empty logical is false.
      const QString empty = a.kind == ExprKind::Logical ? QStringLiteral("0") : QStringLiteral("''");
      out.text(QStringLiteral("ifnull(")).term(a).text(QStringLiteral(",%1) %2 ifnull(").arg(empty, compareOpText(op)))
          .term(b).text(QStringLiteral(",%1)").arg(empty));
      return out.done();
    }
    // Numbers and dates: an empty value equals only another empty one.
    const QString opText = op == CompareOp::Equal ? QStringLiteral(" IS ") : op == CompareOp::NotEqual ? QStringLiteral(" IS NOT ")
                                                                                                       : QStringLiteral(" %1 ").arg(compareOpText(op));
    return out.term(a).text(opText).term(b).done();
  }

  // A chain "a + b - c" is worked out left to right as evaluate() does. Each step either adds
  // text after what is written so far (" + b") or encloses it (date(julianday(...) + b)); the
  // openings of enclosing steps are kept apart and written once in front, so the chain's text
  // is built in one pass whatever its length.
  SqlTerm arithmetic(const Node &node) {
    SqlTerm first = translate(*node.children[0]);
    std::vector<SqlTerm> openings;  // innermost first
    Builder rest;                   // everything after the first operand
    ExprKind kind = first.kind;
    bool trimmed = first.trimmed;
    bool concatenating = false;
    auto open = [&openings](SqlTerm opening) { openings.push_back(std::move(opening)); };
    for (size_t i = 1; i < node.children.size(); ++i) {
      const SqlTerm b = translate(*node.children[i]);
      const ArithOp op = node.arithOps[i - 1];
      const QString symbol = op == ArithOp::Add ? QStringLiteral("+") : op == ArithOp::Subtract ? QStringLiteral("-")
                             : op == ArithOp::Multiply ? QStringLiteral("*") : QStringLiteral("/");
      auto isTextOrNull = [](ExprKind k) { return k == ExprKind::Text || k == ExprKind::Null; };
      if (op == ArithOp::Add && (kind == ExprKind::Text || b.kind == ExprKind::Text) && isTextOrNull(kind) && isTextOrNull(b.kind)) {
        if (!concatenating) {
          open(Builder().text(QStringLiteral("ifnull(")).done());
          rest.text(QStringLiteral(",'')"));
          concatenating = true;
        }
        rest.text(QStringLiteral(" || ifnull(")).term(b).text(QStringLiteral(",'')"));
        kind = ExprKind::Text;
        trimmed = trimmed && b.trimmed;  // a blank-ended left part shows when the right one is empty
        continue;
      }
      concatenating = false;
      if (kind == ExprKind::Null || b.kind == ExprKind::Null) {
        // An empty value of no known kind empties the result so far.
        first = constant(QVariant(), node.position);
        openings.clear();
        rest = Builder();
        kind = ExprKind::Null;
        continue;
      }
      if (kind == ExprKind::Number && b.kind == ExprKind::Number) {
        if (op == ArithOp::Divide)  // SQLite divides whole numbers without a remainder; we do not
          rest.text(QStringLiteral(" / CAST(")).term(b).text(QStringLiteral(" AS REAL)"));
        else
          rest.text(QStringLiteral(" %1 ").arg(symbol)).term(b);
      } else if (kind == ExprKind::Date && b.kind == ExprKind::Number && (op == ArithOp::Add || op == ArithOp::Subtract)) {
        open(Builder().text(QStringLiteral("date(julianday(")).done());
        rest.text(QStringLiteral(") %1 ").arg(symbol)).term(b).text(QStringLiteral(")"));
        kind = ExprKind::Date;
      } else if (kind == ExprKind::Number && b.kind == ExprKind::Date && op == ArithOp::Add) {
        open(Builder().text(QStringLiteral("date(julianday(")).term(b).text(QStringLiteral(") + (")).done());
        rest.text(QStringLiteral("))"));
        kind = ExprKind::Date;
      } else if (kind == ExprKind::Date && b.kind == ExprKind::Date && op == ArithOp::Subtract) {
        open(Builder().text(QStringLiteral("CAST(julianday(")).done());
        rest.text(QStringLiteral(") - julianday(")).term(b).text(QStringLiteral(") AS INTEGER)"));
        kind = ExprKind::Number;
      } else {
        throw ExprError(QStringLiteral("These values cannot be used with '%1'").arg(symbol), node.operatorPositions[i - 1]);
      }
    }
    if (kind == ExprKind::Null) return constant(QVariant(), node.position);
    Builder out;
    qsizetype length = first.sql.size() + rest.sql.size() + 2;
    for (const SqlTerm &opening : openings) length += opening.sql.size();
    out.sql.reserve(length);
    out.text(QStringLiteral("("));
    for (auto it = openings.rbegin(); it != openings.rend(); ++it) out.term(*it);
    out.term(first).text(rest.sql);
    out.params += rest.params;
    out.text(QStringLiteral(")"));
    SqlTerm t = out.done(kind);
    t.trimmed = kind != ExprKind::Text || trimmed;
    return t;
  }

  SqlTerm call(const Node &node) {
    if (!node.function->toSql)
      throw ExprError(QStringLiteral("%1 cannot be used with field values here").arg(node.name), node.position);
    std::vector<SqlTerm> args;
    for (const auto &child : node.children) args.push_back(translate(*child));
    try {
      return node.function->toSql(args);
    } catch (const std::invalid_argument &e) {
      throw ExprError(QStringLiteral("%1: %2").arg(node.name, QString::fromStdString(e.what())), node.position);
    }
  }

  const ColumnResolver &columns_;
  bool keyMode_;
};

// Splits a key expression at ";" and "+" outside parentheses and quotes: [from, to) per part.
std::vector<std::pair<int, int>> keyParts(const QString &text) {
  std::vector<std::pair<int, int>> parts;
  int depth = 0, start = 0;
  QChar quote;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char('+'))) {
      parts.emplace_back(start, i);
      start = i + 1;
    }
  }
  parts.emplace_back(start, int(text.size()));
  return parts;
}

ValueType valueTypeOf(ExprKind kind) {
  switch (kind) {
  case ExprKind::Number: return ValueType::Float;
  case ExprKind::Logical: return ValueType::Logical;
  case ExprKind::Date: return ValueType::Date;
  case ExprKind::Timestamp: return ValueType::Timestamp;
  default: return ValueType::Text;
  }
}

} // namespace

SqlFragment toSql(const NodePtr &node, const ColumnResolver &columns) {
  Translator translator(columns, false);
  const SqlTerm t = translator.translate(*node);
  if (t.kind != ExprKind::Logical) throw ExprError(QStringLiteral("A filter must be a logical expression"), node->position);
  return {t.sql, t.params};
}

SqlFragment filterToSql(const QString &text, const ColumnResolver &columns) {
  if (text.trimmed().isEmpty()) return {};
  return toSql(parse(text), columns);
}

std::vector<KeyPart> indexKeyToSql(const QString &keyExpression, const ColumnResolver &columns) {
  std::vector<KeyPart> result;
  for (const auto &[from, to] : keyParts(keyExpression)) {
    if (QStringView(keyExpression).mid(from, to - from).trimmed().isEmpty())
      throw ExprError(QStringLiteral("Missing key part"), from);
    NodePtr node = parseRange(keyExpression, from, to);
    KeyPart part;
    if (node->kind == Node::Kind::Call && node->name == QLatin1String("DESCEND")) {
      part.descending = true;
      node = node->children[0];
    }
    // A part that reads no field sorts nothing (and "ORDER BY 3" would name a result column).
    if (isConstantTree(*node))
      throw ExprError(QStringLiteral("An index key part must read a field"), node->position);
    Translator translator(columns, true);
    const SqlTerm t = translator.translate(*node);
    part.sql = t.sql;
    // A plain field keeps its exact column type; anything computed reports the kind it yields.
    part.type = node->kind == Node::Kind::Field ? columns(node->name)->type : valueTypeOf(t.kind);
    result.push_back(part);
  }
  return result;
}

} // namespace quenda::db::expr
