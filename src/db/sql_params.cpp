/*
 * Reads a script's declared parameters and converts caller values to each declared type before
 * binding them by name. convertParam returns a value of the target type, or null for null input,
 * or throws ParameterError through wrongType, which names the parameter, the expected kind and the
 * refused value with its type.
 */
#include "db/sql_params.h"
#include "base/decimal.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/statement.h"
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace quenda::db {
namespace {

// Gives the word used in the error text, not the type letter.
QString typeLetter(ParamType type) {
  switch (type) {
  case ParamType::Date: return QStringLiteral("date");
  case ParamType::Text: return QStringLiteral("text");
  case ParamType::Integer: return QStringLiteral("integer");
  case ParamType::Float: return QStringLiteral("floating point");
  }
  return {};
}

[[noreturn]] void wrongType(const ParamDecl &param, const QVariant &value) {
  throw DbError(ErrorCode::ParameterError, QStringLiteral("Parameter %1 expects a %2 value, not \"%3\" (%4)")
                                               .arg(param.name, typeLetter(param.type), value.toString(),
                                                    QString::fromUtf8(value.typeName())));
}

// Bool, QChar and text are not numbers here. Decimal has no built-in type id, so it is matched by
// its meta type.
bool isNumber(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
  case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::Double: case QMetaType::Float:
    return true;
  default:
    return v.metaType() == QMetaType::fromType<Decimal>();
  }
}

} // namespace

QList<ParamDecl> parseParamList(const QString &text) {
  QList<ParamDecl> result;
  // Splitting on runs of CR and LF handles either line end and leaves no empty lines.
  for (const QString &rawLine : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const int eq = rawLine.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString name = rawLine.left(eq).trimmed();
    const QString value = rawLine.mid(eq + 1).trimmed();
    if (name.isEmpty() || value.isEmpty()) continue;
    // Only the value's first letter counts: "Start=Date" declares a date, "Qty=n" a floating point
    // parameter.
    switch (value.at(0).toUpper().unicode()) {
    case 'D': result.append({name, ParamType::Date}); break;
    case 'S': result.append({name, ParamType::Text}); break;
    case 'I': result.append({name, ParamType::Integer}); break;
    case 'N': result.append({name, ParamType::Float}); break;
    default: break;
    }
  }
  return result;
}

QVariant convertParam(const ParamDecl &param, const QVariant &value) {
  if (value.isNull() || !value.isValid()) return QVariant();
  switch (param.type) {
  case ParamType::Date: {
    if (value.typeId() == QMetaType::QDate) return value;
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    if (value.typeId() == QMetaType::QString) {
      // Text must be in yyyy-MM-dd form; any other form falls to the error.
      const QDate date = QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
      if (date.isValid()) return date;
    }
    // wrongType never returns, so no case falls into the next one.
    wrongType(param, value);
  }
  case ParamType::Text:
    if (value.typeId() == QMetaType::QString) return value;
    // A single character becomes a one-character string; numbers are refused, not turned into
    // text.
    if (value.typeId() == QMetaType::QChar) return QString(value.toChar());
    wrongType(param, value);
  case ParamType::Integer: {
    if (value.typeId() == QMetaType::QString) {
      bool ok = false;
      // Text must be an integer literal: "12" passes, "12.0" is refused.
      const qint64 n = value.toString().trimmed().toLongLong(&ok);
      if (ok) return n;
      wrongType(param, value);
    }
    if (!isNumber(value)) wrongType(param, value);
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
      const Decimal d = value.value<Decimal>();
      // A Decimal passes only when its text with no decimals parses back to the same value: 12.00
      // gives 12, 12.5 is refused.
      if (Decimal::parse(d.toString(0)) != d) wrongType(param, value);
      return d.toString(0).toLongLong();
    }
    const double d = value.toDouble();
    // Whole doubles pass: 3.0 gives 3, 3.5 is refused.
    if (d != std::trunc(d)) wrongType(param, value);
    return value.toLongLong();
  }
  case ParamType::Float: {
    if (value.metaType() == QMetaType::fromType<Decimal>()) return value.value<Decimal>().toDouble();
    if (isNumber(value)) return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
      bool ok = false;
      const double d = value.toString().trimmed().toDouble(&ok);
      if (ok) return d;
    }
    wrongType(param, value);
  }
  }
  // Reached only for a type value outside the four enumerators.
  wrongType(param, value);
}

void bindParam(Statement &statement, const ParamDecl &param, const QVariant &value) {
  statement.bind(param.name, convertParam(param, value));
}

} // namespace quenda::db
