#pragma once
#include "db/field_def.h"
#include <QString>
#include <QVariant>

namespace quenda::db {
class Field;
}

namespace quenda::cli {

// Field values as the batch tool's files write them: ISO dates (1600 to 3999), "." as the
// decimal point, true/false, an empty text for an empty value.

// The text of a value of a field of the type (as decodeValue gives it), and of a field's.
QString ValueText(db::FieldType type, const QVariant &value);
QString ValueText(const db::Field &field);

// The value a text gives a field (null for an empty text); a text that is not a value of the
// field's type throws std::invalid_argument with the reason. Widths are checked where the
// value is stored (DbError ValueRefused).
QVariant ValueFromText(const db::FieldDef &field, const QString &text);
// Sets the field from its text, likewise.
void SetValueFromText(db::Field &field, const QString &text);

// A value as an error message echoes it: in double quotes, at most kShownLength characters of
// it (then "..."), characters that do not print written as escapes (\n, \t, \x00, \u2028).
inline constexpr int kShownLength = 80;
QString ShownValue(const QString &text);

// An ISO date within the years the program takes; nullopt otherwise.
std::optional<QDate> ParseIsoDate(const QString &text);

} // namespace quenda::cli
