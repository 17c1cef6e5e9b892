/*
 * Classifies QVariants into expression kinds, reads and writes dates, timestamps and numbers as
 * text, and compares two values under one set of rules. compareValues is the central path. It
 * takes each side's kind from kindOfType, reads a text side as the other side's kind through
 * convertText, and reduces a date against a timestamp to days. It then rejects differing kinds and
 * dispatches by kind, sending empty numbers, dates and timestamps through compareWithEmpty.
 * valueToText and asTextTerm write numbers the same way, whole digits or 15 significant ones, so
 * text read in memory and in SQL agrees.
 */
#include "db/expr/values.h"
#include <QRegularExpression>
#include <stdexcept>

namespace quenda::db::expr {

namespace {

// Maps a CompareOp onto T's own operators; text comparison passes QString::compare's result
// against 0. The final return is reached only for a value outside the enum.
template <typename T> bool applyOrder(const T &a, CompareOp op, const T &b) {
  switch (op) {
  case CompareOp::Equal: return a == b;
  case CompareOp::NotEqual: return a != b;
  case CompareOp::Less: return a < b;
  case CompareOp::LessEqual: return a <= b;
  case CompareOp::Greater: return a > b;
  case CompareOp::GreaterEqual: return a >= b;
  }
  return false;
}

// An empty value of a kind where emptiness is not a value of its own (numbers, dates):
// it equals only another empty value and orders against nothing.
bool compareWithEmpty(CompareOp op, bool bothEmpty) {
  if (op == CompareOp::Equal) return bothEmpty;
  if (op == CompareOp::NotEqual) return !bothEmpty;
  return false;
}

// Reads a text as the kind it is compared with; a blank text is an empty value of that kind.
QVariant convertText(const QString &text, ExprKind target) {
  // Only trailing spaces count as blank here, so a text of spaces becomes the empty value of the
  // target kind rather than a parse error.
  if (rightTrimmed(text).isEmpty()) return emptyOf(target);
  switch (target) {
  case ExprKind::Date: {
    const QDate date = parseDateText(text);
    if (!date.isValid()) throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return date;
  }
  // A full timestamp is tried first; a plain date falls back to a QDate, which compareValues then
  // compares with the other side by day.
  case ExprKind::Timestamp: {
    const QDateTime stamp = parseTimestampText(text);
    if (stamp.isValid()) return stamp;
    const QDate date = parseDateText(text);
    if (!date.isValid()) throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return date;
  }
  case ExprKind::Number: {
    const auto number = parseNumberText(text);
    if (!number) throw std::invalid_argument(QStringLiteral("'%1' is not a number").arg(text).toStdString());
    return *number;
  }
  // compareValues only calls this with Number, Date or Timestamp, so other targets get the text
  // back unchanged.
  default:
    return text;
  }
}

} // namespace

// Bool is left out, so a logical value never counts as an integer.
bool isIntegral(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
  case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
  case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    return true;
  default:
    return false;
  }
}

// A null variant, or an invalid QDate or QDateTime, reports Null, so an invalid date counts as
// empty.
ExprKind kindOfValue(const QVariant &value) {
  if (!value.isValid() || value.isNull()) return ExprKind::Null;
  switch (value.typeId()) {
  case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar: return ExprKind::Text;
  case QMetaType::Bool: return ExprKind::Logical;
  case QMetaType::QDate: return value.toDate().isValid() ? ExprKind::Date : ExprKind::Null;
  case QMetaType::QDateTime: return value.toDateTime().isValid() ? ExprKind::Timestamp : ExprKind::Null;
  case QMetaType::Double: case QMetaType::Float: return ExprKind::Number;
  default:
    if (isIntegral(value)) return ExprKind::Number;
    // Other numeric types (the fixed-point decimal) convert to double.
    return value.canConvert<double>() ? ExprKind::Number : ExprKind::Text;
  }
}

// Falls back on the type id to recover the kind of a typed null; a typeless value not convertible
// to double reports Null here, where kindOfValue gives Text.
ExprKind kindOfType(const QVariant &value) {
  if (const ExprKind kind = kindOfValue(value); kind != ExprKind::Null) return kind;
  switch (value.typeId()) {
  case QMetaType::UnknownType: case QMetaType::Nullptr: return ExprKind::Null;
  case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar: return ExprKind::Text;
  case QMetaType::Bool: return ExprKind::Logical;
  case QMetaType::QDate: return ExprKind::Date;
  case QMetaType::QDateTime: return ExprKind::Timestamp;
  default: return isIntegral(value) || value.canConvert<double>() ? ExprKind::Number : ExprKind::Null;
  }
}

QVariant emptyOf(ExprKind kind) {
  switch (kind) {
  case ExprKind::Text: return QVariant(QMetaType::fromType<QString>());
  case ExprKind::Number: return QVariant(QMetaType::fromType<double>());
  case ExprKind::Logical: return QVariant(QMetaType::fromType<bool>());
  case ExprKind::Date: return QVariant(QMetaType::fromType<QDate>());
  case ExprKind::Timestamp: return QVariant(QMetaType::fromType<QDateTime>());
  // Null has no typed empty form and gets a typeless QVariant, which kindOfType reports as Null.
  case ExprKind::Null: break;
  }
  return QVariant();
}

// Memo and Binary columns compare as text; the trailing return covers values outside the enum.
ExprKind kindOfColumn(ValueType type) {
  switch (type) {
  case ValueType::Text: case ValueType::Memo: case ValueType::Binary: return ExprKind::Text;
  case ValueType::Integer: case ValueType::Float: case ValueType::Decimal: return ExprKind::Number;
  case ValueType::Logical: return ExprKind::Logical;
  case ValueType::Date: return ExprKind::Date;
  case ValueType::Timestamp: return ExprKind::Timestamp;
  }
  return ExprKind::Text;
}

// Patterns are tried in order, and QDate rejects impossible fields: "13/01/yyyy" gives month 13
// and an invalid date, with no day-first fallback.
QDate parseDateText(const QString &text) {
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
  static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
  const QString t = text.trimmed();
  if (auto m = iso.match(t); m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (auto m = us.match(t); m.hasMatch()) return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  if (auto m = compact.match(t); m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  return QDate();
}

QDateTime parseTimestampText(const QString &text) {
  static const QRegularExpression stamp(
      QStringLiteral("^(\\d{4}-\\d{1,2}-\\d{1,2})[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?$"));
  // The date part is handed to parseDateText, but the pattern only lets the dashed yyyy-mm-dd form
  // through.
  const auto m = stamp.match(text.trimmed());
  if (!m.hasMatch()) return QDateTime();
  const QDate date = parseDateText(m.captured(1));
  // Padding on the right reads the fraction as milliseconds: ".5" becomes "500" (500 ms) and ".05"
  // becomes "050" (50 ms). A missing fraction or missing seconds reads as 0.
  const QString ms = m.captured(5).leftJustified(3, QLatin1Char('0'));
  const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), ms.toInt());
  if (!date.isValid() || !time.isValid()) return QDateTime();
  return QDateTime(date, time);
}

std::optional<double> parseNumberText(const QString &text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

// Both forms are fixed width with zero-padded fields, so comparing the strings orders them in
// time, which compareValues relies on for timestamps.
QString dateToSql(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString timestampToSql(const QDateTime &stamp) { return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QString rightTrimmed(const QString &text) {
  // Only U+0020 is removed; tabs and other whitespace stay.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.left(end);
}

QString asciiUpper(const QString &text) {
  QString result = text;
  for (QChar &c : result)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return result;
}

QString asciiLower(const QString &text) {
  QString result = text;
  for (QChar &c : result)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return result;
}

// Logical values become "1" or "0". Integers keep all their digits, and other numbers get 15
// significant digits, so 1.0 gives "1" and 0.1 gives "0.1", matching printf('%.15g') in
// asTextTerm.
QString valueToText(const QVariant &value) {
  switch (kindOfValue(value)) {
  case ExprKind::Null: return QString();
  case ExprKind::Date: return dateToSql(value.toDate());
  case ExprKind::Timestamp: return timestampToSql(value.toDateTime());
  case ExprKind::Logical: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case ExprKind::Number:
    if (isIntegral(value)) return QString::number(value.toLongLong());
    return QString::number(value.toDouble(), 'g', 15);
  case ExprKind::Text: return value.toString();
  }
  return value.toString();
}

SqlTerm asTextTerm(const SqlTerm &term) {
  if (term.kind != ExprKind::Number) return term;
  SqlTerm t;
  // The term appears three times in the SQL, so its parameters are repeated three times, once per
  // occurrence in order.
  t.sql = QStringLiteral("(CASE WHEN typeof(%1)='real' THEN printf('%.15g',%1) ELSE CAST(%1 AS TEXT) END)").arg(term.sql);
  t.params = term.params + term.params + term.params;
  t.kind = ExprKind::Text;
  return t;
}

bool compareValues(const QVariant &leftIn, CompareOp op, const QVariant &rightIn) {
  QVariant left = leftIn, right = rightIn;
  ExprKind lk = kindOfType(left), rk = kindOfType(right);
  auto readsText = [](ExprKind k) { return k == ExprKind::Number || k == ExprKind::Date || k == ExprKind::Timestamp; };

  // Text meets a date, timestamp or number: read the text as that kind.
  if (lk == ExprKind::Text && readsText(rk)) {
    // A null text becomes the other kind's empty value without parsing; convertText throws on
    // unreadable text.
    left = left.isNull() ? emptyOf(rk) : convertText(left.toString(), rk);
    // The kind is read again because conversion changed the type: "12" against 5 becomes the
    // double 12, a Number.
    lk = kindOfType(left);
  } else if (rk == ExprKind::Text && readsText(lk)) {
    right = right.isNull() ? emptyOf(lk) : convertText(right.toString(), lk);
    rk = kindOfType(right);
  }
  // A date against a timestamp compares the days.
  auto dayOf = [](const QVariant &v) { return v.isNull() ? emptyOf(ExprKind::Date) : QVariant(v.toDateTime().date()); };
  if (lk == ExprKind::Date && rk == ExprKind::Timestamp) { right = dayOf(right); rk = ExprKind::Date; }
  if (rk == ExprKind::Date && lk == ExprKind::Timestamp) { left = dayOf(left); lk = ExprKind::Date; }

  // Null on one side is allowed because it takes the other side's kind; text against a logical, or
  // a number against a date, throws.
  if (lk != ExprKind::Null && rk != ExprKind::Null && lk != rk)
    throw std::invalid_argument(QStringLiteral("cannot compare %1 with %2")
                                    .arg(QLatin1String(kindName(lk)), QLatin1String(kindName(rk))).toStdString());
  const ExprKind kind = lk == ExprKind::Null ? rk : lk;
  // kindOfValue counts typed nulls and invalid dates as empty even though their kind is known.
  const bool leftEmpty = kindOfValue(left) == ExprKind::Null, rightEmpty = kindOfValue(right) == ExprKind::Null;

  switch (kind) {
  // Both sides typeless: Equal is true, NotEqual false, and ordering false.
  case ExprKind::Null:  // two empty values of no known kind
    return compareWithEmpty(op, true);
  case ExprKind::Text:
    // valueToText turns null into "", and trailing spaces are cut, so "ab  " equals "ab" and a
    // null text equals "".
    return applyOrder(rightTrimmed(valueToText(left)).compare(rightTrimmed(valueToText(right))), op, 0);
  case ExprKind::Logical:
    // An empty logical reads as false, so a null logical equals false.
    return applyOrder(int(!leftEmpty && left.toBool()), op, int(!rightEmpty && right.toBool()));
  default:
    break;
  }
  // From here an empty side only answers Equal and NotEqual; ordering against it is false.
  if (leftEmpty || rightEmpty) return compareWithEmpty(op, leftEmpty && rightEmpty);
  switch (kind) {
  case ExprKind::Number:
    // Two integers compare exactly as 64-bit values; mixed sides go through double, so 3 equals
    // 3.0.
    if (isIntegral(left) && isIntegral(right)) return applyOrder(left.toLongLong(), op, right.toLongLong());
    return applyOrder(left.toDouble(), op, right.toDouble());
  case ExprKind::Date:
    return applyOrder(left.toDate(), op, right.toDate());
  case ExprKind::Timestamp:
    // The written clock times are compared as text, so each value's own time spec is not converted
    // first.
    return applyOrder(timestampToSql(left.toDateTime()), op, timestampToSql(right.toDateTime()));
  default:
    return false;
  }
}

bool matchesPrefix(const QVariant &value, const QString &prefix) {
  // An empty prefix matches anything, null included; numbers match by their text, so 123 matches
  // "12".
  return prefix.isEmpty() || rightTrimmed(valueToText(value)).startsWith(prefix);
}

bool isEmptyValue(const QVariant &value) {
  const ExprKind kind = kindOfValue(value);
  if (kind == ExprKind::Null) return true;
  // Only null, invalid dates and blank text count; a zero number or false is not empty.
  return kind == ExprKind::Text && rightTrimmed(value.toString()).isEmpty();
}

// Phrased to fill "cannot compare %1 with %2".
const char *kindName(ExprKind kind) {
  switch (kind) {
  case ExprKind::Text: return "text";
  case ExprKind::Number: return "a number";
  case ExprKind::Logical: return "a logical value";
  case ExprKind::Date: return "a date";
  case ExprKind::Timestamp: return "a timestamp";
  case ExprKind::Null: return "Null";
  }
  return "a value";
}

} // namespace quenda::db::expr
