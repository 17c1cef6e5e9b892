/*
 * Converts values between the application and the form stored in SQLite, according to a field's
 * declared type. encodeValue checks a value against its field and throws DbError ValueRefused,
 * naming "table.field", when the value does not fit. decodeValue turns a stored value back into
 * the field's application type. encodeForType only reshapes a search value so that it compares
 * like stored data, and refuses nothing itself. Dates, times and timestamps are stored as text.
 */
#include "db/value_codec.h"
#include "base/decimal.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/expr/values.h"
#include "db/stored_time.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace quenda::db {
namespace {

// Formats accepted when parsing text input; the text written to storage comes from the stored*Text
// helpers.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString kTimestampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Holds references to the field and the table name, so a Refusal must not outlive the encodeValue
// call that creates it.
class Refusal {
public:
  Refusal(const FieldDef &field, const QString &table) : field_(field), table_(table) {}
  // Never returns, so callers can treat a failed check as the end of the path without returning a
  // value.
  [[noreturn]] void operator()(const QString &why) const {
    const QString where = table_.isEmpty() ? field_.name : table_ + QLatin1Char('.') + field_.name;
    throw DbError(ErrorCode::ValueRefused, QStringLiteral("Field %1: %2").arg(where, why));
  }

private:
  const FieldDef &field_;
  const QString &table_;
};

// Text is stored without trailing white space.
QString chopTrailingSpace(QString text) {
  // Looked at through at(): a text without trailing blanks is passed on without a copy.
  qsizetype size = text.size();
  while (size > 0 && text.at(size - 1).isSpace()) --size;
  // The size is found by index first, so truncation happens only when there are trailing blanks.
  // Example: "AB  \t" becomes "AB".
  if (size < text.size()) text.truncate(size);
  return text;
}

bool isFloatType(const QVariant &v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }
bool isDecimal(const QVariant &v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

QString typeName(const QVariant &v) { return QString::fromUtf8(v.typeName()); }

// Any number (integer, double, Decimal or numeric text) as a Decimal; nullopt otherwise.
std::optional<Decimal> asDecimal(const QVariant &v) {
  // Decimal conversions that throw give nullopt here, so a failure is reported as "not a number"
  // rather than as the inner error.
  try {
    if (isDecimal(v)) return v.value<Decimal>();
    if (expr::isIntegral(v)) return Decimal::fromInt(v.toLongLong());
    if (isFloatType(v)) return Decimal::fromDouble(v.toDouble());
    if (v.typeId() == QMetaType::QString) return Decimal::tryParse(v.toString());
  } catch (const std::exception &) {
  }
  return std::nullopt;
}

// Any whole number (integer, whole double or Decimal, integer text); nullopt otherwise.
std::optional<qint64> asInteger(const QVariant &v) {
  if (expr::isIntegral(v)) {
    // An unsigned value above the qint64 maximum would wrap to a negative number, so it is refused
    // instead.
    if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
      return std::nullopt;
    return v.toLongLong();
  }
  if (v.typeId() == QMetaType::Bool) return std::nullopt;
  if (isFloatType(v)) {
    const double d = v.toDouble();
    // A double must be finite and whole, and at most 9e18 so the cast stays inside the qint64
    // range. Example: 3.0 gives 3, while 3.5 and NaN give nullopt.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return qint64(d);
  }
  if (isDecimal(v)) {
    const Decimal d = v.value<Decimal>();
    const QString whole = d.toString(0);
    // Compares the value with its form at zero decimals; a fractional value such as 12.5 differs
    // from it and is not treated as whole.
    if (Decimal::parse(whole) != d) return std::nullopt;
    bool ok = false;
    const qint64 n = whole.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
  }
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    // Text is trimmed and must be a plain integer: " 42 " gives 42, but "4.0" fails.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
  }
  return std::nullopt;
}

QVariant encodeText(const FieldDef &field, const QVariant &value, const Refusal &refuse) {
  QString text;
  switch (value.typeId()) {
  case QMetaType::QString: text = value.toString(); break;
  case QMetaType::QDate: text = storedDateText(value.toDate()); break;
  case QMetaType::QDateTime: text = storedTimestampText(value.toDateTime()); break;
  case QMetaType::QTime: text = storedTimeText(value.toTime()); break;
  case QMetaType::QChar: text = value.toChar(); break;
  // refuse never returns, so this case does not fall through to default.
  case QMetaType::QByteArray: refuse(QStringLiteral("binary data cannot be stored in a text field"));
  default:
    if (isDecimal(value)) text = value.value<Decimal>().toString();
    else if (expr::isIntegral(value) || isFloatType(value)) text = value.toString();
    else refuse(QStringLiteral("a value of type %1 cannot be stored in a text field").arg(typeName(value)));
  }
  // Memo text keeps its trailing blanks and has no length limit.
  if (field.type == FieldType::Memo) return text;
  text = chopTrailingSpace(text);
  // The length is counted after trimming, so "AB   " fits a field of length 2. The message quotes
  // at most the first 40 characters.
  if (text.size() > field.length)
    refuse(QStringLiteral("the text \"%1\" is %2 characters long; the field holds %3")
               .arg(text.left(40)).arg(text.size()).arg(field.length));
  // A text that is empty after trimming is stored as NULL.
  if (text.isEmpty()) return QVariant();
  return text;
}

QVariant encodeInteger(const FieldDef &field, const QVariant &value, const Refusal &refuse) {
  const auto n = asInteger(value);
  if (!n) refuse(QStringLiteral("\"%1\" is not a whole number").arg(value.toString()));
  // ShortInt allows -32768 to 32767; Integer and AutoInc allow the 32-bit range. Example: 40000 is
  // refused for a ShortInt.
  const qint64 low = field.type == FieldType::ShortInt ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
  const qint64 high = field.type == FieldType::ShortInt ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
  if (*n < low || *n > high) refuse(QStringLiteral("%1 is outside %2 to %3").arg(*n).arg(low).arg(high));
  return *n;
}

QVariant encodeDecimal(const FieldDef &field, const QVariant &value, const Refusal &refuse) {
  const auto parsed = asDecimal(value);
  if (!parsed) refuse(QStringLiteral("\"%1\" is not a number").arg(value.toString()));
  // Money always keeps Decimal::kDecimals places; Numeric keeps its declared decimals, capped at
  // the same number.
  const int decimals = field.type == FieldType::Money ? Decimal::kDecimals : std::min(field.decimals, Decimal::kDecimals);
  const Decimal rounded = parsed->rounded(decimals);
  const int integerDigits = rounded.integerDigits();
  if (field.type == FieldType::Numeric && field.length > 0) {
    // The digits before the point are the field length minus its decimals. Example: length 5 with
    // 2 decimals allows 3 digits, so 1234.5 is refused.
    const int allowed = std::max(field.length - field.decimals, 0);
    if (integerDigits > allowed)
      refuse(QStringLiteral("%1 has more than %2 digits before the decimal point").arg(rounded.toString(decimals)).arg(allowed));
  }
  // A value with no fraction after rounding is stored as an integer; decodeValue turns that back
  // into a Decimal.
  if (const auto whole = rounded.toWhole()) return *whole;
  // A REAL must give back exactly this value, or the value is not stored at all. Up to 15
  // significant digits it always does.
  const double d = rounded.toDouble();
  // The round trip back to Decimal is checked only when the value may carry more than 15
  // significant digits.
  if (integerDigits + Decimal::kDecimals > 15 && Decimal::fromDouble(d) != rounded)
    refuse(QStringLiteral("%1 has too many significant digits to be stored exactly").arg(rounded.toString(decimals)));
  return d;
}

QVariant encodeDouble(const QVariant &value, const Refusal &refuse) {
  // A Decimal is converted to double with no exactness check, unlike in encodeDecimal.
  if (isDecimal(value)) return value.value<Decimal>().toDouble();
  if (expr::isIntegral(value) || isFloatType(value)) {
    const double d = value.toDouble();
    if (!std::isfinite(d)) refuse(QStringLiteral("infinite or undefined numbers cannot be stored"));
    return d;
  }
  if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    // Text is trimmed and must parse to a finite number; anything else falls through to the
    // refusal below.
    const double d = value.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
  }
  refuse(QStringLiteral("\"%1\" is not a number").arg(value.toString()));
}

QVariant encodeLogical(const QVariant &value, const Refusal &refuse) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
  // Only 0 and 1 are accepted, from a numeric type such as an integer or a whole double. The text
  // "1" is refused even though asInteger would read it.
  if (const auto n = asInteger(value); n && (*n == 0 || *n == 1) && value.typeId() != QMetaType::QString) return *n;
  refuse(QStringLiteral("\"%1\" is not a logical value").arg(value.toString()));
}

QDate toDate(const QVariant &value) {
  if (value.typeId() == QMetaType::QDate) return value.toDate();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
  // Text must be exactly yyyy-MM-dd after trimming; otherwise the invalid date makes encodeValue
  // refuse the value.
  if (value.typeId() == QMetaType::QString) return QDate::fromString(value.toString().trimmed(), kDateFormat);
  return {};
}

QDateTime toDateTime(const QVariant &value) {
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  // A date on its own becomes midnight UTC.
  if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    // The stored timestamp form is tried first, then the input formats from the most to the least
    // precise, so a date-only text still yields midnight.
    if (const QDateTime dt = parseStoredTimestamp(text); dt.isValid()) return dt;
    for (const QString &format : {kTimestampFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"), kDateFormat}) {
      const QDateTime dt = QDateTime::fromString(text, format);
      if (dt.isValid()) return dt;
    }
  }
  return {};
}

QTime toTime(const QVariant &value) {
  if (value.typeId() == QMetaType::QTime) return value.toTime();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().time();
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    // Tried from the most to the least precise, so "14:30" is accepted as 14:30:00.
    for (const QString &format : {kTimeFormat, QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
      const QTime t = QTime::fromString(text, format);
      if (t.isValid()) return t;
    }
  }
  return {};
}

} // namespace

QVariant encodeValue(const FieldDef &field, const QVariant &value, const QString &table) {
  // NULL passes through unchecked for every field type; no check is made here against null values.
  if (value.isNull() || !value.isValid()) return QVariant();
  const Refusal refuse(field, table);
  switch (field.type) {
  case FieldType::Character:
  case FieldType::VarChar:
  case FieldType::Memo:
    return encodeText(field, value, refuse);
  case FieldType::Logical:
    return encodeLogical(value, refuse);
  case FieldType::Integer:
  case FieldType::ShortInt:
  case FieldType::AutoInc:
    return encodeInteger(field, value, refuse);
  case FieldType::Numeric:
  case FieldType::Money:
    return encodeDecimal(field, value, refuse);
  case FieldType::Double:
  case FieldType::CurDouble:
    return encodeDouble(value, refuse);
  case FieldType::Date:
  case FieldType::CompactDate: {
    const QDate date = toDate(value);
    if (!date.isValid()) refuse(QStringLiteral("\"%1\" is not a date").arg(value.toString()));
    return storedDateText(date);
  }
  case FieldType::Timestamp: {
    const QDateTime dt = toDateTime(value);
    if (!dt.isValid()) refuse(QStringLiteral("\"%1\" is not a date and time").arg(value.toString()));
    return storedTimestampText(dt);
  }
  case FieldType::Time: {
    const QTime time = toTime(value);
    if (!time.isValid()) refuse(QStringLiteral("\"%1\" is not a time of day").arg(value.toString()));
    return storedTimeText(time);
  }
  case FieldType::Binary:
  case FieldType::Raw: {
    if (value.typeId() != QMetaType::QByteArray)
      refuse(QStringLiteral("a value of type %1 cannot be stored in a binary field").arg(typeName(value)));
    const QByteArray bytes = value.toByteArray();
    // The byte limit applies only to Raw fields with a positive length; Binary takes any size.
    if (field.type == FieldType::Raw && field.length > 0 && bytes.size() > field.length)
      refuse(QStringLiteral("%1 bytes do not fit into %2").arg(bytes.size()).arg(field.length));
    return bytes;
  }
  }
  // Reached only for a field type value that no case above handles.
  refuse(QStringLiteral("unknown field type"));
}

QVariant decodeValue(const FieldDef &field, const QVariant &stored) {
  if (stored.isNull() || !stored.isValid()) return QVariant();
  switch (field.type) {
  case FieldType::Character:
  case FieldType::VarChar:
  case FieldType::Memo:
    return stored.toString();
  case FieldType::Logical:
    // Any non-zero stored number reads as true.
    return stored.toLongLong() != 0;
  case FieldType::Integer:
  case FieldType::ShortInt:
  case FieldType::AutoInc:
    return int(stored.toLongLong());
  case FieldType::Numeric:
  case FieldType::Money: {
    // A value with no fraction was stored as an integer, so integers, numeric text and REALs are
    // each turned back into a Decimal. Text that does not parse reads as NULL.
    if (stored.typeId() == QMetaType::LongLong) return QVariant::fromValue(Decimal::fromInt(stored.toLongLong()));
    if (stored.typeId() == QMetaType::QString) {
      if (const auto d = Decimal::tryParse(stored.toString())) return QVariant::fromValue(*d);
      return QVariant();
    }
    return QVariant::fromValue(Decimal::fromDouble(stored.toDouble()));
  }
  case FieldType::Double:
  case FieldType::CurDouble:
    return stored.toDouble();
  case FieldType::Date:
  case FieldType::CompactDate:
    // Stored dates are always YYYY-MM-DD; the ISO reader is many times faster than a
    // pattern, which matters when a dataset walks a long history.
    return QDate::fromString(stored.toString(), Qt::ISODate);
  case FieldType::Timestamp: {
    QDateTime dt = toDateTime(stored);
    // setTimeSpec keeps the parsed date and time fields and marks them as UTC, so a stored
    // timestamp is read as UTC whatever the parser assumed.
    dt.setTimeSpec(Qt::UTC);
    return dt;
  }
  case FieldType::Time:
    return toTime(stored);
  case FieldType::Binary:
  case FieldType::Raw:
    return stored.toByteArray();
  }
  // Field types not handled above are returned as stored.
  return stored;
}

// Search values are reshaped like stored data: text loses trailing blanks, logical values become 1
// or 0, and dates and timestamps become stored text. A value that cannot be converted is passed on
// unchanged rather than refused.
QVariant encodeForType(expr::ValueType type, const QVariant &value) {
  if (value.isNull() || !value.isValid()) return QVariant();
  switch (type) {
  case expr::ValueType::Text:
  case expr::ValueType::Memo:
    return chopTrailingSpace(value.toString());
  case expr::ValueType::Logical:
    return value.toBool() ? 1 : 0;
  case expr::ValueType::Date:
    if (const QDate d = toDate(value); d.isValid()) return storedDateText(d);
    return value;
  case expr::ValueType::Timestamp:
    if (const QDateTime dt = toDateTime(value); dt.isValid()) return storedTimestampText(dt);
    return value;
  case expr::ValueType::Decimal:
    // A Decimal is bound as a double; SQLite compares it numerically with both the integer and the
    // REAL forms that encodeDecimal stores.
    if (isDecimal(value)) return value.value<Decimal>().toDouble();
    return value;
  default:
    return value;
  }
}

} // namespace quenda::db
