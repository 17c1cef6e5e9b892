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
// The kind a value's type stands for, also when the value is empty: a null QVariant made with
// a type (QVariant(QMetaType::fromType<qlonglong>())) is an empty number, and compares as one.
// Only a null without a type reports ExprKind::Null.
ExprKind kindOfType(const QVariant &value);
// The empty value of a kind, typed so that kindOfType() gives the kind back.
QVariant emptyOf(ExprKind kind);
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
// A translated term read as text the way valueToText() writes it: a number becomes its whole
// digits or 15 significant ones ("-1", where SQLite's own conversion of a real gives "-1.0",
// and a column's affinity decides which it holds). Other kinds are returned as they are.
SqlTerm asTextTerm(const SqlTerm &term);

// Compares two values under the language's rules: text ignores trailing blanks and an empty
// text equals ""; an empty logical is false; any other empty value (number, date, timestamp)
// equals only another empty value and is never less or greater than anything. An empty value
// takes its kind from its type (kindOfType), or from the other operand when it has none. A
// text compared with a date, timestamp or number is read as one (a blank text is empty); a
// date compared with a timestamp compares the days. Throws std::invalid_argument when the
// values cannot be compared.
bool compareValues(const QVariant &left, CompareOp op, const QVariant &right);

// Whether text (null counting as empty) begins with prefix, trailing blanks of text ignored.
bool matchesPrefix(const QVariant &value, const QString &prefix);

// Whether a value is empty in the sense of "= Null": null, or text that is blank.
bool isEmptyValue(const QVariant &value);

} // namespace quenda::db::expr
