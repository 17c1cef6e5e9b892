/*
 * Maps each FieldType to its structure-file name, its expression value type and its SQLite column
 * type through one table, and writes and reads the text forms of field and index definitions.
 * fieldSpec and indexSpec produce "name|TYPE|length|decimals;" and
 * "tag|expression|condition|[options]". parseFieldSpec and parseIndexSpec read those forms back,
 * accept an optional leading keyword, and throw DbError InvalidDefinition through invalid() on any
 * malformed part. Index options go through one table of member pointers, so writing and reading
 * share a single list and a single order.
 */
#include "db/field_def.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include <array>
#include <utility>

namespace quenda::db {
namespace {

struct TypeInfo {
  FieldType type;
  const char *name;
  expr::ValueType valueType;
  const char *sqlType;
};

// NUMERIC affinity for the decimal types: whole values are kept as exact integers, others
// as REAL, and SQL sees ordinary numbers either way.
constexpr std::array<TypeInfo, 17> kTypes = {{
    {FieldType::Logical, "LOGICAL", expr::ValueType::Logical, "INTEGER"},
    {FieldType::Numeric, "NUMERIC", expr::ValueType::Decimal, "NUMERIC"},
    {FieldType::Date, "DATE", expr::ValueType::Date, "TEXT"},
    {FieldType::Character, "CHARACTER", expr::ValueType::Text, "TEXT"},
    {FieldType::Memo, "MEMO", expr::ValueType::Memo, "TEXT"},
    {FieldType::Binary, "BINARY", expr::ValueType::Binary, "BLOB"},
    {FieldType::VarChar, "VARCHAR", expr::ValueType::Text, "TEXT"},
    {FieldType::CompactDate, "COMPACTDATE", expr::ValueType::Date, "TEXT"},
    {FieldType::Double, "DOUBLE", expr::ValueType::Float, "REAL"},
    {FieldType::Integer, "INTEGER", expr::ValueType::Integer, "INTEGER"},
    {FieldType::ShortInt, "SHORTINT", expr::ValueType::Integer, "INTEGER"},
    {FieldType::Time, "TIME", expr::ValueType::Text, "TEXT"},
    {FieldType::Timestamp, "TIMESTAMP", expr::ValueType::Timestamp, "TEXT"},
    {FieldType::AutoInc, "AUTOINC", expr::ValueType::Integer, "INTEGER"},
    {FieldType::Raw, "RAW", expr::ValueType::Binary, "BLOB"},
    {FieldType::CurDouble, "CURDOUBLE", expr::ValueType::Float, "REAL"},
    {FieldType::Money, "MONEY", expr::ValueType::Decimal, "NUMERIC"},
}};

// A linear search over the 17 rows; the fallback returns the CHARACTER row, which sits at index 3.
const TypeInfo &info(FieldType type) {
  for (const TypeInfo &entry : kTypes)
    if (entry.type == type) return entry;
  return kTypes[3];  // unreachable: every enumerator is listed
}

// Every parse failure goes through here, so the message quotes the text that was refused;
// [[noreturn]] lets callers use it as a guard with no else branch.
[[noreturn]] void invalid(const QString &what, const QString &text) {
  throw DbError(ErrorCode::InvalidDefinition, QStringLiteral("Invalid %1: \"%2\"").arg(what, text));
}

// Drops an optional leading keyword ("FIELD ", "INDEX ") as the structure files write it.
QString withoutKeyword(const QString &text, const QString &keyword) {
  // The keyword must be followed by a space and is matched case-sensitively, so "  FIELD
  // Qty|INTEGER|0|0;" becomes "Qty|INTEGER|0|0;", while a field named "FIELDNO" is left whole.
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(keyword + QLatin1Char(' '))) return trimmed.mid(keyword.size() + 1);
  return trimmed;
}

// The order of this table fixes the order in which indexOptionsText writes options; the member
// pointers let one loop read or set each flag.
const std::array<std::pair<const char *, bool IndexDef::*>, 4> kOptions = {{
    {"COMPOUND", &IndexDef::compound},
    {"CUSTOM", &IndexDef::custom},
    {"DESCENDING", &IndexDef::descending},
    {"UNIQUE", &IndexDef::unique},
}};

} // namespace

QString fieldTypeName(FieldType type) { return QString::fromLatin1(info(type).name); }

// Surrounding blanks are trimmed and case is ignored, so " money " gives FieldType::Money.
std::optional<FieldType> parseFieldType(const QString &name) {
  const QString wanted = name.trimmed();
  for (const TypeInfo &entry : kTypes)
    if (wanted.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.type;
  return std::nullopt;
}

expr::ValueType valueType(FieldType type) { return info(type).valueType; }

QString sqlColumnType(FieldType type) { return QString::fromLatin1(info(type).sqlType); }

QString fieldSpec(const FieldDef &field) {
  // The first arg() fills %1 and %2, and the next two fill %3 and %4; {"Qty", Integer, 0, 0} gives
  // "Qty|INTEGER|0|0;".
  return QStringLiteral("%1|%2|%3|%4;").arg(field.name, fieldTypeName(field.type)).arg(field.length).arg(field.decimals);
}

FieldDef parseFieldSpec(const QString &text) {
  QString body = withoutKeyword(text, QStringLiteral("FIELD"));
  // Only one trailing ";" is removed.
  if (body.endsWith(QLatin1Char(';'))) body.chop(1);
  const QStringList items = body.split(QLatin1Char('|'));
  // There must be exactly four parts, so a name that holds "|" yields more parts and is refused.
  if (items.size() != 4 || items[0].trimmed().isEmpty()) invalid(QStringLiteral("field definition"), text);
  const auto type = parseFieldType(items[1]);
  if (!type) invalid(QStringLiteral("field type"), items[1]);
  bool lengthOk = false, decimalsOk = false;
  // The name, the length and the decimals are trimmed before use; an empty or non-numeric number
  // makes toInt report failure, which the next check refuses.
  FieldDef field{items[0].trimmed(), *type, items[2].trimmed().toInt(&lengthOk), items[3].trimmed().toInt(&decimalsOk)};
  // Zero is accepted for both length and decimals, but a negative value is refused.
  if (!lengthOk || !decimalsOk || field.length < 0 || field.decimals < 0)
    invalid(QStringLiteral("field definition"), text);
  return field;
}

QString indexOptionsText(const IndexDef &index) {
  QStringList options;
  for (const auto &[name, member] : kOptions)
    if (index.*member) options << QString::fromLatin1(name);
  return options.join(QLatin1Char(','));
}

QString indexSpec(const IndexDef &index) {
  // {"ByName", "UPPER(NAME)", "", unique} gives "ByName|UPPER(NAME)||[UNIQUE]".
  return QStringLiteral("%1|%2|%3|[%4]").arg(index.tag, index.expression, index.condition, indexOptionsText(index));
}

IndexDef parseIndexSpec(const QString &text) {
  const QString body = withoutKeyword(text, QStringLiteral("INDEX"));
  // The tag and the options never hold "|"; the expression and condition are split at the
  // first "|" after the tag and the last one before the options.
  const int first = body.indexOf(QLatin1Char('|'));
  // For "ByName|UPPER(NAME)|A|B|[UNIQUE]", first falls after ByName and last before [UNIQUE], so
  // middle is "UPPER(NAME)|A|B". The split at its first "|" gives the expression "UPPER(NAME)" and
  // the condition "A|B".
  const int last = body.lastIndexOf(QLatin1Char('|'));
  // At least two separators are needed here, and the check on middle requires a third.
  if (first < 0 || last <= first) invalid(QStringLiteral("index definition"), text);
  const QString middle = body.mid(first + 1, last - first - 1);
  const int split = middle.indexOf(QLatin1Char('|'));
  if (split < 0) invalid(QStringLiteral("index definition"), text);
  IndexDef index;
  // Only the tag is trimmed; the expression and the condition are kept exactly as written, blanks
  // included.
  index.tag = body.left(first).trimmed();
  index.expression = middle.left(split);
  index.condition = middle.mid(split + 1);
  QString options = body.mid(last + 1).trimmed();
  if (index.tag.isEmpty() || !options.startsWith(QLatin1Char('[')) || !options.endsWith(QLatin1Char(']')))
    invalid(QStringLiteral("index definition"), text);
  // This strips the brackets; "[]" gives no options, and SkipEmptyParts lets "[UNIQUE,]" pass.
  options = options.mid(1, options.size() - 2);
  for (const QString &option : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool known = false;
    for (const auto &[name, member] : kOptions) {
      // Each word is compared with every entry; a repeated option only sets its flag again, and an
      // unmatched word throws.
      if (option.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        index.*member = true;
        known = true;
      }
    }
    if (!known) invalid(QStringLiteral("index option"), option);
  }
  return index;
}

} // namespace quenda::db
