/*
 * Converts between field values and the text of the batch tool's files, and formats values for
 * error messages. ValueText writes a value according to the field type. ValueFromText reads one
 * back and throws std::invalid_argument through refuse, with a message that quotes the text via
 * ShownValue. SetValueFromText stores the result, using the field's decimal setter for Decimal
 * values.
 */
#include "cli/value_text.h"
#include "base/decimal.h"
#include "db/field.h"
#include <QDate>
#include <stdexcept>

namespace quenda::cli {

namespace {
// Decimals without the zeros that add nothing: "12.5000" is written "12.5".
QString compactDecimal(const Decimal &value, int decimals) {
  // Zeros are cut only when there is a point, so 1200 stays 1200. 12.5000 becomes 12.5, 3.000
  // becomes 3, and -0.000 ends as "-0", which is written 0.
  QString text = value.toString(decimals);
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  return text == "-0" ? "0" : text;
}

[[noreturn]] void refuse(const QString &reason) { throw std::invalid_argument(reason.toStdString()); }

QString escaped(QChar c) {
  switch (c.unicode()) {
  case '\n': return QStringLiteral("\\n");
  case '\r': return QStringLiteral("\\r");
  case '\t': return QStringLiteral("\\t");
  case '\\': return QStringLiteral("\\\\");
  default:
    if (c.isPrint() || c.isSurrogate()) return c;
    return c.unicode() < 0x100 ? QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'))
                               : QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
  }
}

// Digits with an optional "-" before and one "." between them: "-12.5", not "1e3" or ".5".
bool isPlainNumber(const QString &text) {
  // point records how many digits came before the single point, and it may only follow a digit.
  // The closing check needs a digit after it: "12." ends with point 2 and digits 2 and is refused,
  // and a lone "-" has no digits.
  qsizetype i = text.startsWith('-') ? 1 : 0, digits = 0, point = -1;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && point < 0 && digits > 0) point = digits;
    else return false;
  }
  return digits > 0 && point != digits;
}

// The digits after the point that change the value: "12.500" has one.
int decimalPlaces(const QString &number) {
  const qsizetype point = number.indexOf('.');
  if (point < 0) return 0;
  // Trailing zeros are walked back past. For "12.500" last stops at the 5, one place after the
  // point.
  qsizetype last = number.size() - 1;
  while (last > point && number[last] == '0') --last;
  return int(last - point);
}
} // namespace

QString ShownValue(const QString &text) {
  QString shown = "\"";
  // Only the first kShownLength characters are escaped and shown; the "..." goes after the closing
  // quote when the text was longer.
  for (const QChar c : QStringView(text).left(kShownLength)) shown += escaped(c);
  return shown + (text.size() > kShownLength ? "\"..." : "\"");
}

std::optional<QDate> ParseIsoDate(const QString &text) {
  // YYYY-MM-DD in ASCII digits, read by hand: an import reads one per test.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Returns -1 at any character that is not a digit, which then fails the year range or
  // QDate::isValid.
  const auto number = [&](int from, int length) {
    int n = 0;
    for (int i = from; i < from + length; ++i) {
      const char16_t c = text[i].unicode();
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (year < 1600 || year > 3999 || !QDate::isValid(year, month, day)) return std::nullopt;
  return QDate(year, month, day);
}

QString ValueText(db::FieldType type, const QVariant &value) {
  // A null value gives an empty text for every type, matching ValueFromText, which reads an empty
  // text as null.
  if (value.isNull()) return {};
  switch (type) {
  case db::FieldType::Logical:
    return value.toBool() ? "true" : "false";
  case db::FieldType::Date:
  case db::FieldType::CompactDate:
    return value.toDate().toString(Qt::ISODate);
  case db::FieldType::Timestamp:
    return value.toDateTime().toString("yyyy-MM-ddTHH:mm:ss.zzz");
  case db::FieldType::Numeric:
  case db::FieldType::Money:
  case db::FieldType::CurDouble:
    // A value already held as a Decimal is written exactly; any other value is converted from
    // double first.
    return compactDecimal(value.metaType() == QMetaType::fromType<Decimal>() ? value.value<Decimal>()
                                                                              : Decimal::fromDouble(value.toDouble()),
                          Decimal::kDecimals);
  case db::FieldType::Double:
    // Seventeen significant digits, so the text reads back as the same double.
    return QString::number(value.toDouble(), 'g', 17);
  case db::FieldType::Integer:
  case db::FieldType::ShortInt:
  case db::FieldType::AutoInc:
    return QString::number(value.toLongLong());
  default:
    return value.toString();
  }
}

QString ValueText(const db::Field &field) { return ValueText(field.type(), field.value()); }

QVariant ValueFromText(const db::FieldDef &field, const QString &text) {
  if (text.isEmpty()) return {};
  switch (field.type) {
  case db::FieldType::Logical:
    if (text == "true") return true;
    if (text == "false") return false;
    refuse(QString("%1 is not true or false").arg(ShownValue(text)));
  case db::FieldType::Date:
  case db::FieldType::CompactDate:
    if (const std::optional<QDate> date = ParseIsoDate(text)) return *date;
    refuse(QString("%1 is not a date YYYY-MM-DD between 1600 and 3999").arg(ShownValue(text)));
  case db::FieldType::Timestamp: {
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!stamp.isValid() || stamp.date().year() < 1600 || stamp.date().year() > 3999)
      refuse(QString("%1 is not a time stamp YYYY-MM-DDTHH:MM:SS").arg(ShownValue(text)));
    return stamp;
  }
  case db::FieldType::Numeric:
  case db::FieldType::Money:
  case db::FieldType::CurDouble: {
    // The plain-number check runs before parsing, so forms such as 1e3 or .5 are refused.
    const std::optional<Decimal> value = isPlainNumber(text) ? Decimal::tryParse(text) : std::nullopt;
    if (!value) refuse(QString("%1 is not a number (digits, \".\" as the point)").arg(ShownValue(text)));
    // whole is the number of digits allowed before the point; the sign and leading zeros do not
    // count. With length 5 and decimals 2, whole is 3: "-007.25" reduces to "7" and passes, while
    // "1234.5" has 4 and is refused. The check is skipped when length is 0 or whole is not
    // positive.
    const int whole = field.length - field.decimals;
    QString digits = text.section('.', 0, 0).remove('-');
    while (digits.size() > 1 && digits.startsWith('0')) digits.remove(0, 1);
    if (field.length > 0 && whole > 0 && digits.size() > whole)
      refuse(QString("%1 does not fit %2 digits with %3 decimals")
                 .arg(ShownValue(text))
                 .arg(field.length)
                 .arg(field.decimals));
    // Rounding would store another value than the file's.
    if (decimalPlaces(text) > field.decimals)
      refuse(QString("%1 has more than the field's %2 decimals").arg(ShownValue(text)).arg(field.decimals));
    return QVariant::fromValue(*value);
  }
  case db::FieldType::Double: {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) refuse(QString("%1 is not a number").arg(ShownValue(text)));
    return value;
  }
  case db::FieldType::Integer:
  case db::FieldType::ShortInt:
  case db::FieldType::AutoInc: {
    bool ok = false;
    // toInt holds Integer and AutoInc to the int range; ShortInt is further held to -32768..32767.
    const int value = text.toInt(&ok);
    if (!ok || (field.type == db::FieldType::ShortInt && (value < -32768 || value > 32767)))
      refuse(QString("%1 is not a whole number of this field's range").arg(ShownValue(text)));
    return value;
  }
  default:
    return text;
  }
}

void SetValueFromText(db::Field &field, const QString &text) {
  // An empty text clears the field rather than storing a null value.
  const QVariant value = ValueFromText(field.def(), text);
  if (value.isNull()) field.clear();
  else if (value.metaType() == QMetaType::fromType<Decimal>()) field.setAsDecimal(value.value<Decimal>());
  else field.setValue(value);
}

} // namespace quenda::cli
