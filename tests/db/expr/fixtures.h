#pragma once
#include "db/expr/expression.h"
#include <QMap>
#include <ostream>
#include <vector>

// Readable failure messages for Qt values.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QVariant &value, std::ostream *os) {
  *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}
QT_END_NAMESPACE

namespace quenda::db::expr::testing {

// The columns the tests filter on, with the types the program's tables give them.
inline const QMap<QString, ValueType> &testColumnTypes() {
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
      {QStringLiteral("READING"), ValueType::Float},
  };
  return types;
}

// Resolves names without regard to case to the quoted upper-case column name.
inline std::optional<ColumnInfo> testColumn(const QString &name) {
  const auto it = testColumnTypes().find(name.toUpper());
  if (it == testColumnTypes().end()) return std::nullopt;
  return ColumnInfo{QStringLiteral("\"%1\"").arg(it.key()), it.value()};
}

// Every shape of filter text the program itself builds: table views, session tables, report
// groups, and each operator of the report filter panels, alone and combined.
inline const std::vector<const char *> programFilters = {
    "SessionID=123",
    "(Record_Type=\"P\") AND (! REMOVED)",
    "(Record_Type=\"V\") AND (! REMOVED)",
    "(REMOVED)",
    "(! REMOVED)",
    "RECORD_TYPE = \"P\"",
    "RECORD_TYPE = \"V\"",
    "Logged = False",
    "Logged = True",
    "ReportGroup=\"rgPlan\"",
    "(ReportGroup=\"rgPlan\") and (MenuGroup=\"Plan Reports\")",
    // date panel
    "((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\")))",
    "(NOT((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\"))))",
    "(TEST_DATE<=STOD(\"20051231\"))",
    "(TEST_DATE>=STOD(\"20050101\"))",
    // character panel, not case-sensitive and case-sensitive
    "(upper(SYSTEM)=\"AB\")",
    "(NOT(upper(SYSTEM)=\"AB\"))",
    "(upper(SYSTEM)=\"AB*\")",
    "(NOT(upper(SYSTEM)=\"AB*\"))",
    "(AT(\"X\",upper(COMP_TYPE))>0)",
    "(NOT(AT(\"X\",upper(COMP_TYPE))>0))",
    "((AT(\"PUMP\",upper(COMP_TYPE))>0)OR(AT(\"VALVE\",upper(COMP_TYPE))>0))",
    "(NOT((AT(\"PUMP\",upper(COMP_TYPE))>0)OR(AT(\"VALVE\",upper(COMP_TYPE))>0)))",
    "(LEN(RTRIM(SYSTEM))=0)",
    "(NOT(LEN(RTRIM(SYSTEM))=0))",
    "(SYSTEM=\"Ab\")",
    "(AT(\"x\",COMP_TYPE)>0)",
    // mapped key panel (the sheet number is an integer field)
    "(upper(SHEETNO)=\"12\")",
    "(NOT(upper(SHEETNO)=\"12\"))",
    // plan status panel
    "((AT(\"A\",SUBSTR(upper(PLAN_STATUS),1,12))>0)OR(AT(\"B\",SUBSTR(upper(PLAN_STATUS),1,12))>0))",
    "(NOT((AT(\"A\",SUBSTR(upper(PLAN_STATUS),61,12))>0)))",
    "((AT(\"P\",SUBSTR(upper(PLAN_STATUS),73,1))>0))",
    "(SUBSTR(upper(PLAN_STATUS),13,12)=\"NN\")",
    // character range panel
    "(upper(COMPONENT_NUMBER)='P-1')",
    "(upper(COMPONENT_NUMBER)<>'P-1')",
    "(upper(COMPONENT_NUMBER)<'P-1')",
    "(upper(COMPONENT_NUMBER)>'P-1')",
    "((upper(COMPONENT_NUMBER)>='A')AND(upper(COMPONENT_NUMBER)<='M'))",
    "(NOT((upper(COMPONENT_NUMBER)>='A')AND(upper(COMPONENT_NUMBER)<='M')))",
    "(upper(COMPONENT_NUMBER)= Null)",
    "(NOT (upper(COMPONENT_NUMBER)= Null))",
    "(COMPONENT_NUMBER='p-1')",
    // numeric panel
    "(SEQNO=5)",
    "(SEQNO<>5)",
    "(SEQNO<5)",
    "(SEQNO<=5)",
    "(SEQNO>5)",
    "(SEQNO>=5)",
    "((MEASURED_VALUE>=5)AND(MEASURED_VALUE<=10))",
    "(NOT((MEASURED_VALUE>=5)AND(MEASURED_VALUE<=10)))",
    "(MEASURED_VALUE= Null)",
    "(NOT (MEASURED_VALUE= Null))",
    "(MEASURED_VALUE>=-1.25)",
    "(MEASURED_VALUE<1E-20)",
    // composed report filters: AND chain plus OR group, OR group alone, fixed detail filter first
    "((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\")))AND((upper(SYSTEM)=\"AB*\")OR(AT(\"X\",upper(COMP_TYPE))>0))",
    "((upper(SYSTEM)=\"AB*\")OR(AT(\"X\",upper(COMP_TYPE))>0))",
    "(Status<>\"N\")AND(TEST_DATE>=STOD(\"20050101\"))",
    "(Status<>\"N\")AND((SEQNO=5)OR(SEQNO=7))",
};

} // namespace quenda::db::expr::testing
