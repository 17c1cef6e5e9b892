/*
 * Turns expression text into an immutable Node tree. The Lexer scans a character range into
 * tokens: keywords, dotted words such as .AND., numbers, quoted text and symbols. The Parser keeps
 * one token of lookahead and descends by precedence: OR, AND, NOT, comparison, additive,
 * multiplicative, unary sign, primary. Operators of one level are collected into a single flat
 * chain node. make() fills in depth and readsNoField from the direct children and refuses trees
 * deeper than kMaxExpressionDepth, while the Nesting guard limits the parser's own recursion.
 * Every ExprError carries a position in the full text.
 */
#include "db/expr/node.h"
#include "db/expr/parser.h"

namespace quenda::db::expr {

// The position is appended to the message, e.g. "Empty expression at position 0", and is also kept
// separately in position_.
ExprError::ExprError(const QString &message, int position)
    : std::runtime_error(QStringLiteral("%1 at position %2").arg(message).arg(position).toStdString()),
      position_(position) {}

bool isPrefixPattern(const Node &constant) {
  return constant.isTextConstant() && constant.value.toString().endsWith(QLatin1Char('*'));
}

// Meant to be used after isPrefixPattern; "AB*" gives "AB", and a lone "*" gives the empty prefix.
QString prefixOf(const Node &constant) { return constant.value.toString().chopped(1); }

QString compareOpText(CompareOp op) {
  switch (op) {
  case CompareOp::Equal: return QStringLiteral("=");
  case CompareOp::NotEqual: return QStringLiteral("<>");
  case CompareOp::Less: return QStringLiteral("<");
  case CompareOp::LessEqual: return QStringLiteral("<=");
  case CompareOp::Greater: return QStringLiteral(">");
  case CompareOp::GreaterEqual: return QStringLiteral(">=");
  }
  // Only reached for a value outside the enumerators; it yields empty text.
  return QString();
}

namespace {

struct Token {
  enum class Type { Ident, Number, String, Symbol, And, Or, Not, True, False, Null, End };
  Type type = Type::End;
  QString text;  // identifier, string contents or symbol
  // Number tokens hold a qlonglong or a double.
  QVariant number;
  int position = 0;
};

class Lexer {
public:
  Lexer(const QString &text, int from, int to) : text_(text), pos_(from), end_(to) {}

  // Skips blanks, then picks the token kind by its first character; at the end of the range it
  // returns End, and further calls keep returning End.
  Token next() {
    while (pos_ < end_ && text_.at(pos_).isSpace()) ++pos_;
    Token t;
    t.position = pos_;
    if (pos_ >= end_) return t;
    const QChar c = text_.at(pos_);
    if (c.isLetter() || c == QLatin1Char('_')) return identifier(t);
    // A dot followed by a digit starts a number (".5"); any other dot must begin a dotted word.
    if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < end_ && text_.at(pos_ + 1).isDigit())) return number(t);
    if (c == QLatin1Char('.')) return dottedWord(t);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return string(t, c);
    // Two-character symbols come first, so "<=" is never read as "<" followed by "=".
    static const char *const symbols[] = {"<=", ">=", "<>", "!=", "==", "=", "<", ">", "#", "!",
                                          "+", "-", "*", "/", "(", ")", ","};
    for (const char *s : symbols) {
      const QLatin1String sym(s);
      // The slice is clipped at end_, so a symbol is never matched across the end of the range.
      if (QStringView(text_).mid(pos_, std::min<qsizetype>(sym.size(), end_ - pos_)) == sym) {
        t.type = Token::Type::Symbol;
        t.text = sym;
        pos_ += int(sym.size());
        return t;
      }
    }
    throw ExprError(QStringLiteral("Unexpected character '%1'").arg(c), pos_);
  }

private:
  Token identifier(Token t) {
    const int start = pos_;
    while (pos_ < end_ && (text_.at(pos_).isLetterOrNumber() || text_.at(pos_) == QLatin1Char('_'))) ++pos_;
    t.text = text_.mid(start, pos_ - start);
    // Keywords match in any case ("and", "And"); the token text keeps the spelling as written.
    const QString upper = t.text.toUpper();
    t.type = upper == QLatin1String("AND")     ? Token::Type::And
             : upper == QLatin1String("OR")    ? Token::Type::Or
             : upper == QLatin1String("NOT")   ? Token::Type::Not
             : upper == QLatin1String("TRUE")  ? Token::Type::True
             : upper == QLatin1String("FALSE") ? Token::Type::False
             : upper == QLatin1String("NULL")  ? Token::Type::Null
                                               : Token::Type::Ident;
    return t;
  }

  Token number(Token t) {
    const int start = pos_;
    bool isFloat = false;
    auto digits = [this] { while (pos_ < end_ && text_.at(pos_).isDigit()) ++pos_; };
    digits();
    // A dot that starts a dotted word ends the number, so "1.AND.2" lexes as 1, And, 2 rather than
    // as "1." followed by garbage.
    if (pos_ < end_ && text_.at(pos_) == QLatin1Char('.') && !isDottedWordAt(pos_)) {
      isFloat = true;
      ++pos_;
      digits();
    }
    // The exponent is taken only when digits follow it: "2e" gives the number 2, and "e" is then
    // read as an identifier.
    if (pos_ < end_ && text_.at(pos_).toLower() == QLatin1Char('e')) {
      int p = pos_ + 1;
      if (p < end_ && (text_.at(p) == QLatin1Char('+') || text_.at(p) == QLatin1Char('-'))) ++p;
      if (p < end_ && text_.at(p).isDigit()) {
        isFloat = true;
        pos_ = p;
        digits();
      }
    }
    const QString literal = text_.mid(start, pos_ - start);
    bool ok = false;
    // A whole-number literal too large for qlonglong fails toLongLong and falls back to a double.
    if (!isFloat) {
      const qlonglong value = literal.toLongLong(&ok);
      if (ok) t.number = value;
    }
    if (!ok) t.number = literal.toDouble(&ok);
    if (!ok) throw ExprError(QStringLiteral("Invalid number '%1'").arg(literal), start);
    t.type = Token::Type::Number;
    return t;
  }

  // .AND. .OR. .NOT. .T. .F.
  bool isDottedWordAt(int at, QString *word = nullptr) const {
    // At least one letter must stand between the two dots, so ".." and ".x" are not dotted words.
    int p = at + 1;
    while (p < end_ && text_.at(p).isLetter()) ++p;
    if (p >= end_ || text_.at(p) != QLatin1Char('.') || p == at + 1) return false;
    const QString w = text_.mid(at + 1, p - at - 1).toUpper();
    static const QStringList words{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                   QStringLiteral("T"), QStringLiteral("F")};
    if (!words.contains(w)) return false;
    if (word) *word = w;
    return true;
  }

  Token dottedWord(Token t) {
    QString word;
    if (!isDottedWordAt(pos_, &word)) throw ExprError(QStringLiteral("Unexpected character '.'"), pos_);
    // Skips the word plus its two dots.
    pos_ += int(word.size()) + 2;
    t.text = word;
    t.type = word == QLatin1String("AND")   ? Token::Type::And
             : word == QLatin1String("OR")  ? Token::Type::Or
             : word == QLatin1String("NOT") ? Token::Type::Not
             : word == QLatin1String("T")   ? Token::Type::True
                                            : Token::Type::False;
    return t;
  }

  Token string(Token t, QChar quote) {
    // There is no escape: the text runs to the next quote of the same kind, so "it's" works but a
    // quote of the same kind cannot be embedded. A closing quote found beyond end_ counts as
    // unterminated.
    const int close = int(text_.indexOf(quote, pos_ + 1));
    if (close < 0 || close >= end_) throw ExprError(QStringLiteral("Unterminated text constant"), pos_);
    t.type = Token::Type::String;
    t.text = text_.mid(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return t;
  }

  const QString &text_;
  int pos_;
  int end_;
};

class Parser {
public:
  // Reads the first token, so a lexing error on it is thrown from the constructor.
  Parser(const QString &text, int from, int to) : lexer_(text, from, to) { advance(); }

  NodePtr parseAll() {
    // Only blanks in the range.
    if (current_.type == Token::Type::End) throw ExprError(QStringLiteral("Empty expression"), current_.position);
    NodePtr node = orExpr();
    // Leftover tokens such as the "b" in "a b" are reported here.
    if (current_.type != Token::Type::End) unexpected();
    return node;
  }

private:
  void advance() { current_ = lexer_.next(); }
  bool isSymbol(const char *s) const { return current_.type == Token::Type::Symbol && current_.text == QLatin1String(s); }

  [[noreturn]] void unexpected() const {
    if (current_.type == Token::Type::End) throw ExprError(QStringLiteral("Missing operand"), current_.position);
    // A text constant is named by its kind, not by its contents.
    const QString what = current_.type == Token::Type::String ? QStringLiteral("text constant") : QStringLiteral("'%1'").arg(tokenText());
    throw ExprError(QStringLiteral("Unexpected %1").arg(what), current_.position);
  }

  QString tokenText() const {
    if (current_.type == Token::Type::Number) return current_.number.toString();
    return current_.text;
  }

  // Children are already made, so one pass over the direct children is enough. Example: x = 1 is a
  // Compare node over a Field and a Constant, which gives depth 2 and readsNoField false.
  static NodePtr make(Node node) {
    node.readsNoField = node.kind != Node::Kind::Field;
    for (const NodePtr &child : node.children) {
      node.depth = std::max(node.depth, child->depth + 1);
      node.readsNoField = node.readsNoField && child->readsNoField;
    }
    if (node.depth > kMaxExpressionDepth) tooDeep(node.position);
    return std::make_shared<const Node>(std::move(node));
  }

  [[noreturn]] static void tooDeep(int position) {
    throw ExprError(QStringLiteral("The expression is nested too deeply (more than %1 levels)").arg(kMaxExpressionDepth),
                    position);
  }

  // Counts the parser's own nesting (parentheses, NOT, signs, function calls), which can be
  // deep without making deep nodes: "((((x))))".
  struct Nesting {
    // On overflow the constructor undoes its own increment before throwing, because the destructor
    // does not run when a constructor throws.
    explicit Nesting(Parser &parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxExpressionDepth) {
        --parser_.nesting_;
        tooDeep(parser_.current_.position);
      }
    }
    ~Nesting() { --parser_.nesting_; }
    Parser &parser_;
  };

  // A chain of operators of one level becomes one node; a single operand is returned as it is.
  template <typename Operand, typename IsOperator>
  NodePtr chain(Node::Kind kind, Operand operand, IsOperator isOperator) {
    // Example: "a - b + c" becomes one Arith node with children a, b, c, arithOps {Subtract, Add}
    // and the positions of "-" and "+". The node's position is that of its first operator.
    NodePtr first = (this->*operand)();
    std::optional<ArithOp> op = isOperator();
    if (!op) return first;
    Node n{kind};
    n.position = current_.position;
    n.children.push_back(std::move(first));
    for (; op; op = isOperator()) {
      n.operatorPositions.push_back(current_.position);
      if (kind == Node::Kind::Arith) n.arithOps.push_back(*op);
      advance();
      n.children.push_back((this->*operand)());
    }
    return make(std::move(n));
  }

  // Any value serves for And and Or, whose chains carry no operator of their own.
  std::optional<ArithOp> is(Token::Type type) const {
    // The returned value matters only for Arith, because chain records arithOps for Arith nodes
    // alone.
    return current_.type == type ? std::optional<ArithOp>(ArithOp::Add) : std::nullopt;
  }

  NodePtr orExpr() { return chain(Node::Kind::Or, &Parser::andExpr, [this] { return is(Token::Type::Or); }); }

  NodePtr andExpr() { return chain(Node::Kind::And, &Parser::notExpr, [this] { return is(Token::Type::And); }); }

  NodePtr notExpr() {
    // NOT applies to what follows it recursively ("NOT NOT x"), so Nesting bounds this recursion.
    if (current_.type == Token::Type::Not || isSymbol("!")) {
      Nesting nesting(*this);
      Node n{Node::Kind::Not};
      n.position = current_.position;
      advance();
      n.children = {notExpr()};
      return make(std::move(n));
    }
    return comparison();
  }

  std::optional<CompareOp> compareOperator() const {
    if (current_.type != Token::Type::Symbol) return std::nullopt;
    const QString &s = current_.text;
    if (s == QLatin1String("=") || s == QLatin1String("==")) return CompareOp::Equal;
    if (s == QLatin1String("<>") || s == QLatin1String("#") || s == QLatin1String("!=")) return CompareOp::NotEqual;
    if (s == QLatin1String("<")) return CompareOp::Less;
    if (s == QLatin1String("<=")) return CompareOp::LessEqual;
    if (s == QLatin1String(">")) return CompareOp::Greater;
    if (s == QLatin1String(">=")) return CompareOp::GreaterEqual;
    return std::nullopt;
  }

  NodePtr comparison() {
    NodePtr left = additive();
    const auto op = compareOperator();
    // Only one comparison is read: in "a < b < c" the second "<" is left over and parseAll reports
    // it as unexpected.
    if (!op) return left;
    Node n{Node::Kind::Compare};
    n.position = current_.position;
    n.compareOp = *op;
    advance();
    NodePtr right = additive();
    // Checked while parsing, so "x < NULL" is refused even before translation.
    if ((left->isNullConstant() || right->isNullConstant()) && *op != CompareOp::Equal && *op != CompareOp::NotEqual)
      throw ExprError(QStringLiteral("Null can only be compared with = or <>"), n.position);
    n.children = {left, right};
    return make(std::move(n));
  }

  NodePtr additive() {
    return chain(Node::Kind::Arith, &Parser::multiplicative, [this]() -> std::optional<ArithOp> {
      if (isSymbol("+")) return ArithOp::Add;
      if (isSymbol("-")) return ArithOp::Subtract;
      return std::nullopt;
    });
  }

  NodePtr multiplicative() {
    return chain(Node::Kind::Arith, &Parser::unary, [this]() -> std::optional<ArithOp> {
      if (isSymbol("*")) return ArithOp::Multiply;
      if (isSymbol("/")) return ArithOp::Divide;
      return std::nullopt;
    });
  }

  NodePtr unary() {
    if (isSymbol("-") || isSymbol("+")) {
      Nesting nesting(*this);
      const bool negate = isSymbol("-");
      const int at = current_.position;
      advance();
      NodePtr operand = unary();
      // A plus sign adds no node; "+x" is x itself.
      if (!negate) return operand;
      // A minus before a numeric constant is folded into it at the sign's position: "-5" becomes
      // the constant -5, and "- -5" becomes 5.
      if (operand->kind == Node::Kind::Constant && operand->value.typeId() == QMetaType::LongLong) {
        Node n = *operand;
        n.position = at;
        n.value = -operand->value.toLongLong();
        return make(std::move(n));
      }
      if (operand->kind == Node::Kind::Constant && operand->value.typeId() == QMetaType::Double) {
        Node n = *operand;
        n.position = at;
        n.value = -operand->value.toDouble();
        return make(std::move(n));
      }
      // Any other operand gets a Negate node; whether it is a number is checked only when the tree
      // is translated or evaluated.
      Node n{Node::Kind::Negate};
      n.position = at;
      n.children = {operand};
      return make(std::move(n));
    }
    return primary();
  }

  NodePtr constant(QVariant value) {
    Node n{Node::Kind::Constant};
    n.position = current_.position;
    n.value = std::move(value);
    advance();
    return make(std::move(n));
  }

  NodePtr primary() {
    switch (current_.type) {
    case Token::Type::Number: return constant(current_.number);
    case Token::Type::String: return constant(current_.text);
    case Token::Type::True: return constant(true);
    case Token::Type::False: return constant(false);
    case Token::Type::Null: return constant(QVariant());
    case Token::Type::Ident: return identifier();
    default: break;
    }
    if (isSymbol("(")) {
      Nesting nesting(*this);
      const int open = current_.position;
      advance();
      NodePtr inner = orExpr();
      if (!isSymbol(")")) {
        if (current_.type == Token::Type::End) throw ExprError(QStringLiteral("Missing ')' for the '('"), open);
        unexpected();
      }
      advance();
      // Parentheses make no node: "(x)" returns x itself, so only Nesting counts them.
      return inner;
    }
    unexpected();
  }

  NodePtr identifier() {
    const Token name = current_;
    advance();
    // A name followed by "(" is a call; otherwise it is a field name, kept as written.
    if (!isSymbol("(")) {
      Node n{Node::Kind::Field};
      n.position = name.position;
      n.name = name.text;
      return make(std::move(n));
    }
    // The function is looked up before its arguments are read, so an unknown name is reported at
    // its own position.
    const FunctionSpec *spec = findFunction(name.text);
    if (!spec) throw ExprError(QStringLiteral("Unknown function %1").arg(name.text), name.position);
    Nesting nesting(*this);
    const int open = current_.position;
    advance();
    Node n{Node::Kind::Call};
    n.position = name.position;
    n.name = spec->name;
    n.function = spec;
    // "F()" has no arguments. A trailing comma, as in "F(a,)", makes orExpr meet ")" and report it
    // as unexpected.
    if (!isSymbol(")")) {
      for (;;) {
        n.children.push_back(orExpr());
        if (isSymbol(",")) {
          advance();
          continue;
        }
        if (isSymbol(")")) break;
        if (current_.type == Token::Type::End) throw ExprError(QStringLiteral("Missing ')' for the '('"), open);
        unexpected();
      }
    }
    advance();
    const int count = int(n.children.size());
    // Example: with minArgs 1 and maxArgs 3, four arguments give "X takes 1 to 3 argument(s), not
    // 4".
    if (count < spec->minArgs || count > spec->maxArgs) {
      const QString expected = spec->minArgs == spec->maxArgs
                                   ? QString::number(spec->minArgs)
                                   : QStringLiteral("%1 to %2").arg(spec->minArgs).arg(spec->maxArgs);
      throw ExprError(QStringLiteral("%1 takes %2 argument(s), not %3").arg(spec->name, expected).arg(count), name.position);
    }
    return make(std::move(n));
  }

  Lexer lexer_;
  Token current_;
  // The number of Nesting guards currently open.
  int nesting_ = 0;
};

} // namespace

NodePtr parseRange(const QString &text, int from, int to) { return Parser(text, from, to).parseAll(); }

// Parses the whole text, from position 0 to its end.
NodePtr parse(const QString &text) { return parseRange(text, 0, int(text.size())); }

} // namespace quenda::db::expr
