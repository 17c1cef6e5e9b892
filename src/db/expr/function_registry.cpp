/*
 * Defines the expression functions, each with argument counts, an evaluator over in-memory values
 * and a translator into SQLite SQL, so filters run in the database and report expressions run in
 * memory with matching results. A process-wide registry, built on first use with the built-ins,
 * keeps the specs in a deque that only grows and indexes them by upper-cased name under a mutex,
 * so functions can be added later while pointers from findFunction stay valid. A spec without a
 * translator can only be evaluated in memory.
 */
#include "db/expr/function_registry.h"
#include "db/expr/values.h"
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <deque>
#include <map>
#include <stdexcept>

namespace quenda::db::expr {

namespace {

using Args = std::vector<SqlTerm>;

// The params are all arguments' params in argument order, which is right only when sql names each
// argument once and in that order.
SqlTerm term(QString sql, ExprKind kind, const Args &args, bool trimmed = true) {
  SqlTerm t;
  t.sql = std::move(sql);
  t.kind = kind;
  t.trimmed = trimmed;
  for (const auto &a : args) t.params += a.params;
  return t;
}

// Non-text arguments count as trimmed; text ones carry their own term's flag.
bool trimmedText(const SqlTerm &arg) { return arg.kind != ExprKind::Text || arg.trimmed; }
bool isNullArg(const QVariant &v) { return kindOfValue(v) == ExprKind::Null; }

QString textOf(const SqlTerm &arg) { return asTextTerm(arg).sql; }
QVariantList textParams(const SqlTerm &arg) { return asTextTerm(arg).params; }

// IIF and IFNULL give one kind whichever value they pick; an empty value takes the other's.
ExprKind commonKind(const SqlTerm &a, const SqlTerm &b) {
  // Chooses the SQL result kind: IIF(c, 'a', 1) mixes Text and Number and is refused, while an
  // untyped empty branch takes the other branch's kind.
  if (a.kind == ExprKind::Null) return b.kind;
  if (b.kind == ExprKind::Null || a.kind == b.kind) return a.kind;
  throw std::invalid_argument(QStringLiteral("cannot choose between %1 and %2")
                                  .arg(QLatin1String(kindName(a.kind)), QLatin1String(kindName(b.kind))).toStdString());
}
QVariant chosen(const QVariant &pick, const QVariant &other) {
  const ExprKind kind = kindOfType(pick), otherKind = kindOfType(other);
  if (kind != ExprKind::Null && otherKind != ExprKind::Null && kind != otherKind)
    throw std::invalid_argument(QStringLiteral("cannot choose between %1 and %2")
                                    .arg(QLatin1String(kindName(kind)), QLatin1String(kindName(otherKind))).toStdString());
  // An untyped empty pick becomes an empty value of the other operand's kind, so IIF(c, NULL, 5)
  // with c true still gives a number-typed empty.
  return kind == ExprKind::Null ? emptyOf(otherKind) : pick;
}

// A function of text over the translated argument: sqlPattern has %1 where the text goes.
SqlTerm textFunction(const QString &sqlPattern, const SqlTerm &arg, bool trimmed) {
  SqlTerm t;
  // %1 receives the argument turned into a text term; the pattern must use it once so the params
  // match.
  t.sql = sqlPattern.arg(textOf(arg));
  t.params = textParams(arg);
  t.kind = ExprKind::Text;
  t.trimmed = trimmed;
  return t;
}

// SQLite's substr(): positions count from 1; 0 and negative starts behave as SQLite defines
// them, so filters and in-memory evaluation agree.
QString substrLikeSqlite(const QString &text, qint64 p1, std::optional<qint64> length) {
  const qint64 size = text.size();
  qint64 p2 = length ? *length : 1000000000;  // SQLite takes its longest text, not the text's own length
  const bool negativeLength = p2 < 0;
  if (negativeLength) p2 = -p2;
  // SUBSTR("HELLO", 2, 3) starts at index 1 and gives "ELL"; SUBSTR("HELLO", -3) starts at 5 - 3 =
  // 2 and is cut to 3 characters, "LLO"; a start before the text shortens the length by the
  // overshoot.
  if (p1 < 0) {
    p1 += size;
    if (p1 < 0) {
      p2 = std::max<qint64>(p2 + p1, 0);
      p1 = 0;
    }
  } else if (p1 > 0) {
    --p1;
  } else if (p2 > 0) {
    --p2;  // position 0 lies just before the text
  }
  // A negative length takes the characters before the start: SUBSTR("HELLO", 4, -2) moves index 3
  // back to 1 and gives "EL"; a start pushed below 0 shrinks the count instead.
  if (negativeLength) {
    p1 -= p2;
    if (p1 < 0) {
      p2 += p1;
      p1 = 0;
    }
  }
  // Clamping keeps the end inside the text; a start past the end gives an empty result.
  if (p1 + p2 > size) p2 = std::max<qint64>(size - p1, 0);
  return text.mid(p1, p2);
}

qint64 intArg(const QVariant &v, const char *what) {
  // An empty number counts as Null to kindOfValue and is refused here, so callers test for empty
  // first.
  if (kindOfValue(v) != ExprKind::Number) throw std::invalid_argument(std::string(what) + " must be a number");
  return v.toLongLong();
}

// Accepts a date, a timestamp's date part, or text parseDateText reads; anything else throws
// invalid_argument, which the evaluator reports with the function's name.
QDate dateArg(const QVariant &v) {
  switch (kindOfValue(v)) {
  case ExprKind::Date: return v.toDate();
  case ExprKind::Timestamp: return v.toDateTime().date();
  case ExprKind::Text: {
    const QDate d = parseDateText(v.toString());
    if (!d.isValid()) throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(v.toString()).toStdString());
    return d;
  }
  default: throw std::invalid_argument("the argument must be a date");
  }
}

// Builds the spec shared by UPPER/UCASE and LOWER/LCASE; the SQL term keeps the argument's trimmed
// flag.
FunctionSpec textCase(const char *name, bool upper) {
  return {QLatin1String(name), 1, 1,
          [upper](const QVariantList &a) -> QVariant {
            if (isNullArg(a[0])) return emptyOf(ExprKind::Text);
            return upper ? asciiUpper(valueToText(a[0])) : asciiLower(valueToText(a[0]));
          },
          [upper](const Args &a) {
            return textFunction(QLatin1String(upper ? "upper(%1)" : "lower(%1)"), a[0], trimmedText(a[0]));
          }};
}

// RTRIM and TRIM both remove trailing spaces only; the SQL term is marked trimmed.
FunctionSpec rightTrim(const char *name) {
  return {QLatin1String(name), 1, 1,
          [](const QVariantList &a) -> QVariant {
            if (isNullArg(a[0])) return emptyOf(ExprKind::Text);
            return rightTrimmed(valueToText(a[0]));
          },
          [](const Args &a) { return textFunction(QStringLiteral("rtrim(%1)"), a[0], true); }};
}

// from and length locate a part in a date stored as 'yyyy-mm-dd': 1,4 the year, 6,2 the month, 9,2
// the day; in memory the part is picked by name, any name but YEAR or MONTH giving the day.
FunctionSpec datePart(const char *name, int from, int length) {
  return {QLatin1String(name), 1, 1,
          [name](const QVariantList &a) -> QVariant {
            if (isNullArg(a[0])) return emptyOf(ExprKind::Number);
            const QDate d = dateArg(a[0]);
            const QString part = QLatin1String(name);
            return qlonglong(part == QLatin1String("YEAR") ? d.year() : part == QLatin1String("MONTH") ? d.month() : d.day());
          },
          [from, length](const Args &a) {
            return term(QStringLiteral("CAST(substr(%1,%2,%3) AS INTEGER)").arg(a[0].sql).arg(from).arg(length), ExprKind::Number, a);
          }};
}

std::vector<FunctionSpec> builtIns() {
  std::vector<FunctionSpec> specs;
  specs.push_back(textCase("UPPER", true));
  specs.push_back(textCase("UCASE", true));
  specs.push_back(textCase("LOWER", false));
  specs.push_back(textCase("LCASE", false));
  specs.push_back(rightTrim("RTRIM"));
  specs.push_back(rightTrim("TRIM"));
  specs.push_back({QStringLiteral("LTRIM"), 1, 1,
                   [](const QVariantList &a) -> QVariant {
                     if (isNullArg(a[0])) return emptyOf(ExprKind::Text);
                     QString t = valueToText(a[0]);
                     // Only spaces are skipped; the trailing end is untouched, so the SQL term
                     // inherits the argument's trimmed flag.
                     qsizetype i = 0;
                     while (i < t.size() && t.at(i) == QLatin1Char(' ')) ++i;
                     return t.mid(i);
                   },
                   [](const Args &a) { return textFunction(QStringLiteral("ltrim(%1)"), a[0], trimmedText(a[0])); }});
  specs.push_back({QStringLiteral("ALLTRIM"), 1, 1,
                   [](const QVariantList &a) -> QVariant {
                     if (isNullArg(a[0])) return emptyOf(ExprKind::Text);
                     // Right trim first, then the same leading-space loop as LTRIM; SQL trim()
                     // strips both ends.
                     QString t = rightTrimmed(valueToText(a[0]));
                     qsizetype i = 0;
                     while (i < t.size() && t.at(i) == QLatin1Char(' ')) ++i;
                     return t.mid(i);
                   },
                   [](const Args &a) { return textFunction(QStringLiteral("trim(%1)"), a[0], true); }});
  // LEN and AT of an empty (null) text are 0, as for "".
  specs.push_back({QStringLiteral("LEN"), 1, 1,
                   [](const QVariantList &a) -> QVariant { return qlonglong(valueToText(a[0]).size()); },
                   [](const Args &a) {
                     // ifnull maps an empty text to '' so its length is 0, as in memory; the term
                     // is then retyped as a number.
                     SqlTerm t = textFunction(QStringLiteral("length(ifnull(%1,''))"), a[0], true);
                     t.kind = ExprKind::Number;
                     return t;
                   }});
  specs.push_back({QStringLiteral("SUBSTR"), 2, 3,
                   [](const QVariantList &a) -> QVariant {
                     if (isNullArg(a[0]) || isNullArg(a[1]) || (a.size() > 2 && isNullArg(a[2]))) return emptyOf(ExprKind::Text);
                     std::optional<qint64> length;
                     if (a.size() > 2) length = intArg(a[2], "the length");
                     return substrLikeSqlite(valueToText(a[0]), intArg(a[1], "the start"), length);
                   },
                   [](const Args &a) {
                     // Start and length enter as their own SQL after the text; their params follow
                     // the text's in placeholder order.
                     QString rest;
                     QVariantList params = textParams(a[0]);
                     for (size_t i = 1; i < a.size(); ++i) {
                       rest += QLatin1Char(',') + a[i].sql;
                       params += a[i].params;
                     }
                     // Marked untrimmed, since a cut can end on a space.
                     SqlTerm t = textFunction(QStringLiteral("substr(%1") + rest + QLatin1Char(')'), a[0], false);
                     t.params = params;
                     return t;
                   }});
  specs.push_back({QStringLiteral("AT"), 2, 2,
                   [](const QVariantList &a) -> QVariant {
                     const QString needle = valueToText(a[0]);
                     if (needle.isEmpty()) return qlonglong(0);
                     // indexOf gives -1 when absent, so the 1-based result is 0 for no match.
                     return qlonglong(valueToText(a[1]).indexOf(needle) + 1);
                   },
                   [](const Args &a) {
                     // instr() takes the haystack first and finds "" at position 1; AT() finds it nowhere.
                     const QString needle = textOf(a[0]), haystack = textOf(a[1]);
                     // A constant needle is tested now: empty gives a literal 0 with no params;
                     // otherwise the haystack's params come first because it comes first in
                     // instr().
                     if (a[0].constant) {
                       if (valueToText(*a[0].constant).isEmpty()) return term(QStringLiteral("0"), ExprKind::Number, {});
                       SqlTerm t = term(QStringLiteral("instr(ifnull(%1,''),%2)").arg(haystack, needle), ExprKind::Number, {});
                       t.params = textParams(a[1]) + textParams(a[0]);
                       return t;
                     }
                     // A non-constant needle appears twice, in the test and in instr(), so its
                     // params are bound twice around the haystack's: needle, haystack, needle.
                     SqlTerm t = term(QStringLiteral("CASE WHEN ifnull(%1,'')='' THEN 0 ELSE instr(ifnull(%2,''),%1) END")
                                          .arg(needle, haystack),
                                      ExprKind::Number, {});
                     t.params = textParams(a[0]) + textParams(a[1]) + textParams(a[0]);
                     return t;
                   }});
  // In memory an empty first argument yields the second, else the first; chosen() refuses two
  // different non-empty kinds.
  specs.push_back({QStringLiteral("IFNULL"), 2, 2,
                   [](const QVariantList &a) -> QVariant { return isNullArg(a[0]) ? chosen(a[1], a[0]) : chosen(a[0], a[1]); },
                   [](const Args &a) {
                     const ExprKind kind = commonKind(a[0], a[1]);
                     return term(QStringLiteral("ifnull(%1,%2)").arg(a[0].sql, a[1].sql), kind, a,
                                 trimmedText(a[0]) && trimmedText(a[1]));
                   }});
  specs.push_back({QStringLiteral("STOD"), 1, 1,
                   [](const QVariantList &a) -> QVariant {
                     const QString text = rightTrimmed(valueToText(a[0]));
                     if (text.isEmpty()) return emptyOf(ExprKind::Date);
                     static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
                     // Trailing spaces are cut first; in memory only exactly eight digits pass,
                     // and text of any other shape throws.
                     const QDate d = digits.match(text).hasMatch() ? parseDateText(text) : QDate();
                     if (!d.isValid()) throw std::invalid_argument(QStringLiteral("'%1' is not a date written yyyymmdd").arg(text).toStdString());
                     return d;
                   },
                   [](const Args &a) {
                     const QString x = a[0].sql;
                     // The SQL form checks only the length and rebuilds yyyymmdd as 'yyyy-mm-dd';
                     // other lengths give NULL since the CASE has no ELSE. The argument appears
                     // four times, so its params are added four times.
                     SqlTerm t = term(QStringLiteral("CASE WHEN length(%1)=8 THEN substr(%1,1,4)||'-'||substr(%1,5,2)||'-'||substr(%1,7,2) END")
                                          .arg(x),
                                      ExprKind::Date, {});
                     for (int i = 0; i < 4; ++i) t.params += a[0].params;
                     return t;
                   }});
  // CTOD reads the program's short date format; it is only offered for constants.
  specs.push_back({QStringLiteral("CTOD"), 1, 1,
                   [](const QVariantList &a) -> QVariant {
                     const QString text = rightTrimmed(valueToText(a[0]));
                     if (text.isEmpty()) return emptyOf(ExprKind::Date);
                     return dateArg(text);
                   },
                   {}});
  specs.push_back({QStringLiteral("DTOS"), 1, 1,
                   [](const QVariantList &a) -> QVariant {
                     // An empty date gives an empty text rather than an error.
                     if (isNullArg(a[0])) return QString();
                     return dateArg(a[0]).toString(QStringLiteral("yyyyMMdd"));
                   },
                   [](const Args &a) { return term(QStringLiteral("replace(substr(%1,1,10),'-','')").arg(a[0].sql), ExprKind::Text, a); }});
  specs.push_back(datePart("YEAR", 1, 4));
  specs.push_back(datePart("MONTH", 6, 2));
  specs.push_back(datePart("DAY", 9, 2));
  specs.push_back({QStringLiteral("IIF"), 3, 3,
                   [](const QVariantList &a) -> QVariant {
                     // A null condition passes the check and toBool() makes it false, so the third
                     // argument is picked.
                     if (kindOfType(a[0]) != ExprKind::Logical && kindOfType(a[0]) != ExprKind::Null)
                       throw std::invalid_argument("the condition must be a logical value");
                     return a[0].toBool() ? chosen(a[1], a[2]) : chosen(a[2], a[1]);
                   },
                   [](const Args &a) {
                     // The SQL side refuses any condition kind but Logical, Null included.
                     if (a[0].kind != ExprKind::Logical) throw std::invalid_argument("the condition must be a logical value");
                     const ExprKind kind = commonKind(a[1], a[2]);
                     return term(QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(a[0].sql, a[1].sql, a[2].sql), kind, a,
                                 trimmedText(a[1]) && trimmedText(a[2]));
                   }});
  // DESCEND only marks a descending part of an index key; as a value it is its argument.
  specs.push_back({QStringLiteral("DESCEND"), 1, 1, [](const QVariantList &a) { return a[0]; }, {}});
  return specs;
}

struct Registry {
  QMutex mutex;
  std::deque<FunctionSpec> specs;  // never shrinks: parsed trees keep pointers into it
  std::map<QString, const FunctionSpec *> byName;

  // Built-in names are all distinct; a later registerFunction with a taken name repoints byName to
  // the newest spec while the old one stays in the deque for trees that point at it.
  Registry() {
    for (auto &spec : builtIns()) add(std::move(spec));
  }
  void add(FunctionSpec spec) {
    // Names are stored upper-cased and findFunction upper-cases its query, so lookup ignores case.
    spec.name = spec.name.toUpper();
    specs.push_back(std::move(spec));
    byName[specs.back().name] = &specs.back();
  }
};

Registry &registry() {
  // A function-local static is initialised once even when threads race, so construction needs no
  // lock.
  static Registry instance;
  return instance;
}

} // namespace

void registerFunction(FunctionSpec spec) {
  Registry &r = registry();
  // The lock guards the deque and map; deque push_back keeps references to existing elements
  // valid, so pointers already handed out survive.
  QMutexLocker lock(&r.mutex);
  r.add(std::move(spec));
}

const FunctionSpec *findFunction(const QString &name) {
  Registry &r = registry();
  QMutexLocker lock(&r.mutex);
  // The pointer is used after the lock is released, which holds because specs are never removed;
  // unknown names give nullptr.
  const auto it = r.byName.find(name.toUpper());
  return it == r.byName.end() ? nullptr : it->second;
}

} // namespace quenda::db::expr
