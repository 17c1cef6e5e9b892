/*
 * Field is a view onto one column of a Dataset: reads and writes go through the dataset, and each
 * as* accessor converts the stored QVariant into the type asked for, handling Decimal, date and
 * timestamp variants. setAsString reads typed text for date and logical columns, using ISO or the
 * configured short date format, and hands other text to the dataset unchanged. displayText shapes
 * numbers with a "#,##0.00"-style pattern through shapeNumber, which formatNumber also exposes.
 */
#include "db/field.h"
#include "base/date_format.h"
#include "db/dataset.h"
#include <QRegularExpression>

namespace quenda::db {
namespace {

// The short date format ("mm/dd/yyyy") in Qt's pattern letters, for reading typed dates.
QString qtDatePattern(const QString &format) {
  // Month letters become Qt's capital M, since a lowercase m means minutes to Qt; '/' becomes the
  // configured separator.
  QString pattern = format;
  pattern.replace(QLatin1String("mmmm"), QLatin1String("MMMM"));
  pattern.replace(QLatin1String("mmm"), QLatin1String("MMM"));
  pattern.replace(QLatin1String("mm"), QLatin1String("MM"));
  pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
  pattern.replace(QLatin1Char('/'), DateSeparator());
  return pattern;
}

// ISO is tried before the short format; an invalid QDate comes back if neither reads.
QDate parseDate(const QString &text) {
  QDate date = QDate::fromString(text, Qt::ISODate);
  if (!date.isValid()) date = QDate::fromString(text, qtDatePattern(ShortDateFormat()));
  return date;
}

// Only text with a point is trimmed: "12.500" gives "12.5", "3.000" gives "3", and "1200" is
// unchanged.
QString trimmedNumber(QString text) {
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

// Applies "#,##0.000"-style shaping to plain fixed text ("-1234.500").
QString shapeNumber(QString fixed, const QString &pattern) {
  // Worked case: "-1234.500" with "#,##0.000" keeps three decimals and groups to "1,234.500", then
  // gets its sign back. With "#,##0.0#" the fraction shrinks to "5".
  const bool negative = fixed.startsWith(QLatin1Char('-'));
  if (negative) fixed.remove(0, 1);
  const int point = pattern.indexOf(QLatin1Char('.'));
  const QString intPattern = point < 0 ? pattern : pattern.left(point);
  QString intPart = fixed.section(QLatin1Char('.'), 0, 0);
  QString fraction = fixed.section(QLatin1Char('.'), 1);
  // After the point a "0" is a digit always shown, a "#" one shown only when it is not a
  // trailing zero.
  const int requiredDecimals = point < 0 ? 0 : int(pattern.mid(point + 1).count(QLatin1Char('0')));
  while (fraction.size() > requiredDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  const int minDigits = int(intPattern.count(QLatin1Char('0')));
  while (intPart.size() < minDigits) intPart.prepend(QLatin1Char('0'));
  // A pattern with no integer '0', like "#.##", shows 0.5 as ".5".
  if (intPart == QLatin1String("0") && minDigits == 0) intPart.clear();
  if (intPattern.contains(QLatin1Char(',')))
    for (int i = int(intPart.size()) - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
  QString result = fraction.isEmpty() ? intPart : intPart + QLatin1Char('.') + fraction;
  // The sign returns only if a nonzero digit survives, so -0.001 shown with two decimals reads
  // "0.00".
  if (negative && result.contains(QRegularExpression(QStringLiteral("[1-9]"))))
    result.prepend(QLatin1Char('-'));
  return result;
}

int patternDecimals(const QString &pattern) {
  const int point = pattern.indexOf(QLatin1Char('.'));
  // Counts every character after the point, '0' and '#' alike: "#,##0.0#" gives 2, the width
  // shapeNumber later trims.
  return point < 0 ? 0 : int(pattern.size()) - point - 1;
}

} // namespace

// The dataset is held by reference, so the Field must not outlive it.
Field::Field(Dataset &dataset, FieldKind kind, const FieldDef &def, int slot)
    : dataset_(dataset), kind_(kind), def_(def), slot_(slot) {}

QVariant Field::value() const {
  return dataset_.fieldValue(*this);
}

void Field::setValue(const QVariant &value) {
  dataset_.setFieldValue(*this, value);
}

// Decimal text loses trailing fractional zeros, doubles get 15 significant digits, and a timestamp
// shows its time to the second.
QString Field::asString() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  switch (v.typeId()) {
  case QMetaType::Bool:
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::QDate:
    return FormatShortDate(v.toDate());
  case QMetaType::QDateTime:
    return FormatShortDate(v.toDateTime().date()) + QLatin1Char(' ') +
           v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
  case QMetaType::Double:
    return QString::number(v.toDouble(), 'g', 15);
  default:
    if (v.canConvert<Decimal>() && v.typeId() == QMetaType::fromType<Decimal>().id())
      return trimmedNumber(v.value<Decimal>().toString());
    return v.toString();
  }
}

int Field::asInteger() const {
  const QVariant v = value();
  // A Decimal goes through double and truncates toward zero, so 2.9 gives 2.
  if (v.typeId() == QMetaType::fromType<Decimal>().id())
    return int(v.value<Decimal>().toDouble());
  return v.toInt();
}

double Field::asFloat() const {
  // A stored number is already the double wanted: no detour through the exact decimal.
  if (const QVariant stored = dataset_.storedValue(*this);
      stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong)
    return stored.toDouble();
  // Other stored forms are read through value(), with a Decimal converted once to double.
  const QVariant v = value();
  if (v.typeId() == QMetaType::fromType<Decimal>().id()) return v.value<Decimal>().toDouble();
  return v.toDouble();
}

// A null value gives a default Decimal; integers and other types go through toLongLong.
Decimal Field::asDecimal() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::fromType<Decimal>().id()) return v.value<Decimal>();
  if (v.typeId() == QMetaType::Double) return Decimal::fromDouble(v.toDouble());
  if (v.typeId() == QMetaType::QString) return Decimal::parse(v.toString());
  return Decimal::fromInt(v.toLongLong());
}

bool Field::asBoolean() const {
  return value().toBool();
}

QDate Field::asDate() const {
  const QVariant v = value();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  // Text is read as ISO or the short date format, and an unreadable text gives an invalid date.
  if (v.typeId() == QMetaType::QString) return parseDate(v.toString());
  return v.toDate();
}

QDateTime Field::asDateTime() const {
  const QVariant v = value();
  // A date becomes midnight UTC.
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
  return v.toDateTime();
}

void Field::setAsString(const QString &text) {
  // Only an empty text clears; a text of spaces falls through to the type rules.
  if (text.isEmpty()) {
    clear();
    return;
  }
  switch (def_.type) {
  case FieldType::Date:
  case FieldType::CompactDate: {
    const QDate date = parseDate(text.trimmed());
    setValue(date.isValid() ? QVariant(date) : QVariant(text));  // the codec names a bad text
    return;
  }
  case FieldType::Logical: {
    // Matching ignores case and surrounding blanks; unrecognised text is passed on unchanged.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
        t == QLatin1String("yes") || t == QLatin1String("y"))
      setValue(true);
    else if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") ||
             t == QLatin1String("no") || t == QLatin1String("n"))
      setValue(false);
    else
      setValue(text);
    return;
  }
  default:
    setValue(text);
  }
}

QString Field::displayText() const {
  const QVariant v = value();
  // With no format, or a null value, the display is the same as asString.
  if (v.isNull() || displayFormat_.isEmpty()) return asString();
  const int decimals = patternDecimals(displayFormat_);
  // A Decimal is written to at most kDecimals places and padded with zeros up to the pattern's
  // decimals, avoiding a detour through double.
  if (v.typeId() == QMetaType::fromType<Decimal>().id())
    return shapeNumber(v.value<Decimal>().toString(qMin(decimals, Decimal::kDecimals)) +
                           QString(qMax(0, decimals - Decimal::kDecimals), QLatin1Char('0')),
                       displayFormat_);
  // Only Double, Int and LongLong are shaped; bools, dates and text ignore the format.
  switch (v.typeId()) {
  case QMetaType::Double:
  case QMetaType::Int:
  case QMetaType::LongLong:
    return formatNumber(v.toDouble(), displayFormat_);
  default:
    return asString();
  }
}

QString formatNumber(double value, const QString &pattern) {
  // Rounds first to the pattern's decimal count: 1234.5678 with "#,##0.00" gives "1234.57", then
  // "1,234.57".
  return shapeNumber(QString::number(value, 'f', patternDecimals(pattern)), pattern);
}

} // namespace quenda::db
