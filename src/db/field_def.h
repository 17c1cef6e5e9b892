#pragma once
#include "db/expr/expression.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace quenda::db {

// The field types of the structure files, named as those files name them.
enum class FieldType {
  Logical, Numeric, Date, Character, Memo, Binary, VarChar, CompactDate, Double, Integer,
  ShortInt, Time, Timestamp, AutoInc, Raw, CurDouble, Money
};

// "LOGICAL", "NUMERIC", ... ; parsing ignores case and surrounding blanks.
QString fieldTypeName(FieldType type);
std::optional<FieldType> parseFieldType(const QString &name);

// How the type is reached from expressions and in which SQLite column type (affinity) it
// is stored: "TEXT", "INTEGER", "REAL", "NUMERIC" or "BLOB".
expr::ValueType valueType(FieldType type);
QString sqlColumnType(FieldType type);

struct FieldDef {
  QString name;
  FieldType type = FieldType::Character;
  int length = 0;
  int decimals = 0;

  bool operator==(const FieldDef &) const = default;
};

// "name|TYPE|length|decimals;" as a structure file writes a field (without the "FIELD "
// keyword).
QString fieldSpec(const FieldDef &field);
// Reads that text; the "FIELD " keyword and the trailing ";" are optional. Unknown types or
// malformed numbers throw DbError InvalidDefinition.
FieldDef parseFieldSpec(const QString &text);

struct IndexDef {
  QString tag;
  QString expression;  // an index key expression, e.g. "COMP_ID;SeqNo" or "UPPER(NAME)"
  QString condition;   // a filter expression; empty for a tag over every row
  bool compound = false;
  bool custom = false;
  bool descending = false;
  bool unique = false;

  bool operator==(const IndexDef &) const = default;
};

// "COMPOUND,CUSTOM,DESCENDING,UNIQUE" as far as they apply, in this order.
QString indexOptionsText(const IndexDef &index);
// "tag|expression|condition|[options]" as a structure file writes an index tag (without the
// "INDEX " keyword).
QString indexSpec(const IndexDef &index);
// Reads that text; the "INDEX " keyword is optional; options are matched without regard to
// case. Malformed text throws DbError InvalidDefinition.
IndexDef parseIndexSpec(const QString &text);

} // namespace quenda::db
