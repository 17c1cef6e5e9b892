#pragma once
#include "db/expr/function_registry.h"
#include "db/expr/node.h"
#include <QDate>
#include <QDateTime>
#include <optional>

// Value rules shared by in-memory evaluation and by the SQL translation, so that a filter
// selects the same rows whichever way it runs.
namespace quenda::db::expr {

// Whether the value holds one of the integer types (not bool).
bool isIntegral(const QVariant &value);
ExprKind kindOfValue(const QVariant &value);  // a null value reports ExprKind::Null
ExprKind kindOfColumn(ValueType type);
// The kind as error texts name it ("text", "a number", ...).
const char *kindName(ExprKind kind);

// Dates written as yyyy-mm-dd, mm/dd/yyyy or yyyymmdd; an invalid QDate for anything else.
QDate parseDateText(const QString &text);
// Timestamps written as yyyy-mm-dd hh:mm[:ss[.zzz]] (also with "T"); invalid otherwise.
QDateTime parseTimestampText(const QString &text);
std::optional<double> parseNumberText(const QString &text);

QString dateToSql(const QDate &date);            // yyyy-MM-dd, the stored form
QString timestampToSql(const QDateTime &stamp);  // yyyy-MM-dd HH:mm:ss.zzz

QString rightTrimmed(const QString &text);  // removes trailing blanks only
QString asciiUpper(const QString &text);    // matches SQLite's upper()
QString asciiLower(const QString &text);
QString valueToText(const QVariant &value);  // a value as text, null as ""

// Compares two values under the language's rules: text ignores trailing blanks and an empty
// text equals an empty (null) value; a null logical is false; any other empty value equals
// only another empty value and is never less or greater than anything. A text compared with
// a date, timestamp or number is read as one; a date compared with a timestamp compares the
// dates. Throws std::invalid_argument when the values cannot be compared.
bool compareValues(const QVariant &left, CompareOp op, const QVariant &right);

// Whether text (null counting as empty) begins with prefix, trailing blanks of text ignored.
bool matchesPrefix(const QVariant &value, const QString &prefix);

// Whether a value is empty in the sense of "= Null": null, or text that is blank.
bool isEmptyValue(const QVariant &value);

} // namespace quenda::db::expr
