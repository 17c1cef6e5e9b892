/*
 * Gives the expression tests a fixed column catalog and readable failure output. testColumnTypes
 * builds a map from upper-case column name to value type once, on first call, and shares it with
 * every caller. testColumn upper-cases a name, looks it up in that map, and returns the quoted
 * stored name with its type, or nothing when the name is absent. The PrintTo overloads let
 * GoogleTest show QString and QVariant values in failure messages.
 */
#pragma once
#include "db/expr/expression.h"
#include <QMap>
#include <ostream>

// Readable failure messages for Qt values.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// The type name comes before the text, so QVariant(5) prints as int(5) and an integer stays
// distinguishable from a string with the same text.
inline void PrintTo(const QVariant &value, std::ostream *os) {
  *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}
QT_END_NAMESPACE

namespace quenda::db::expr::testing {

// The columns the tests filter on, with the types the program's tables give them.
inline const QMap<QString, ValueType> &testColumnTypes() {
  // QMap keeps its keys sorted, so iterating gives alphabetical order, not the order written here.
  static const QMap<QString, ValueType> types{
      {QStringLiteral("SESSIONID"), ValueType::Integer},   {QStringLiteral("RECORD_TYPE"), ValueType::Text},
      {QStringLiteral("REMOVED"), ValueType::Logical},     {QStringLiteral("LOGGED"), ValueType::Logical},
      {QStringLiteral("REPORTGROUP"), ValueType::Text},    {QStringLiteral("MENUGROUP"), ValueType::Text},
      {QStringLiteral("MENUSEQ"), ValueType::Integer},     {QStringLiteral("TEST_DATE"), ValueType::Date},
      {QStringLiteral("SYSTEM"), ValueType::Text},         {QStringLiteral("COMP_TYPE"), ValueType::Text},
      {QStringLiteral("SHEETNO"), ValueType::Integer},     {QStringLiteral("PLAN_STATUS"), ValueType::Text},
      {QStringLiteral("COMPONENT_NUMBER"), ValueType::Text}, {QStringLiteral("SEQNO"), ValueType::Integer},
      {QStringLiteral("MEASURED_VALUE"), ValueType::Decimal}, {QStringLiteral("STATUS"), ValueType::Text},
      {QStringLiteral("NOTES"), ValueType::Memo},          {QStringLiteral("MODIFIED"), ValueType::Timestamp},
      {QStringLiteral("COMP_ID"), ValueType::Text},        {QStringLiteral("NAME"), ValueType::Text},
  };
  return types;
}

// Resolves names without regard to case to the quoted upper-case column name.
inline std::optional<ColumnInfo> testColumn(const QString &name) {
  // Every key is upper case, so upper-casing the input makes the lookup ignore case: "comp_id"
  // finds COMP_ID.
  const auto it = testColumnTypes().find(name.toUpper());
  if (it == testColumnTypes().end()) return std::nullopt;
  // The result uses the stored key, not the caller's spelling, so "name" yields "\"NAME\"" with
  // type Text.
  return ColumnInfo{QStringLiteral("\"%1\"").arg(it.key()), it.value()};
}

} // namespace quenda::db::expr::testing
