#include "db/expr/expression.h"
#include "test_columns.h"
#include <gtest/gtest.h>

using namespace quenda::db::expr;
using quenda::db::expr::testing::testColumn;

namespace {

// Every shape of filter text the program itself builds: table views, session tables, report
// groups, and each operator of the report filter panels, alone and combined.
const char *const programFilters[] = {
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

TEST(ProgramFilters, EveryTextTheProgramBuildsTranslates) {
  for (const char *text : programFilters) {
    SCOPED_TRACE(text);
    SqlFragment sql;
    ASSERT_NO_THROW(sql = filterToSql(QString::fromLatin1(text), testColumn));
    EXPECT_FALSE(sql.sql.isEmpty());
    // Constants travel as parameters only.
    EXPECT_EQ(sql.sql.count(QLatin1Char('?')), sql.params.size());
    EXPECT_FALSE(sql.sql.contains(QLatin1String("rgPlan")) || sql.sql.contains(QLatin1String("2005")) ||
                 sql.sql.contains(QLatin1String("PUMP")) || sql.sql.contains(QLatin1String("123")));
  }
}

struct Shape {
  const char *filter;
  const char *sql;
  QVariantList params;
};

TEST(ProgramFilters, RepresentativeTranslations) {
  const Shape shapes[] = {
      {"SessionID=123", "\"SESSIONID\" = ?", {qlonglong(123)}},
      {"(Record_Type=\"P\") AND (! REMOVED)", "(\"RECORD_TYPE\" = ? AND (\"REMOVED\") IS NOT 1)", {QStringLiteral("P")}},
      {"Logged = False", "(\"LOGGED\" = ? OR \"LOGGED\" IS NULL)", {qlonglong(0)}},
      {"Logged = True", "\"LOGGED\" = ?", {qlonglong(1)}},
      {"(ReportGroup=\"rgPlan\") and (MenuGroup=\"Plan\")", "(\"REPORTGROUP\" = ? AND \"MENUGROUP\" = ?)",
       {QStringLiteral("rgPlan"), QStringLiteral("Plan")}},
      {"((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\")))", "(\"TEST_DATE\" >= ? AND \"TEST_DATE\" <= ?)",
       {QStringLiteral("2005-01-01"), QStringLiteral("2005-12-31")}},
      // a prefix match becomes a range an index can serve
      {"(upper(SYSTEM)=\"AB*\")", "(upper(\"SYSTEM\") >= ? AND upper(\"SYSTEM\") < ?)", {QStringLiteral("AB"), QStringLiteral("AC")}},
      {"(AT(\"X\",upper(COMP_TYPE))>0)", "instr(ifnull(upper(\"COMP_TYPE\"),''),?) > ?", {QStringLiteral("X"), qlonglong(0)}},
      {"(LEN(RTRIM(SYSTEM))=0)", "length(ifnull(rtrim(\"SYSTEM\"),'')) = ?", {qlonglong(0)}},
      {"(SUBSTR(upper(PLAN_STATUS),13,12)=\"NN\")", "rtrim(substr(upper(\"PLAN_STATUS\"),?,?)) = ?",
       {qlonglong(13), qlonglong(12), QStringLiteral("NN")}},
      {"(upper(COMPONENT_NUMBER)<>'P-1')", "(upper(\"COMPONENT_NUMBER\") <> ? OR upper(\"COMPONENT_NUMBER\") IS NULL)",
       {QStringLiteral("P-1")}},
      {"(upper(COMPONENT_NUMBER)= Null)", "(upper(\"COMPONENT_NUMBER\") IS NULL OR upper(\"COMPONENT_NUMBER\") = '')", {}},
      {"(NOT (MEASURED_VALUE= Null))", "(\"MEASURED_VALUE\" IS NULL) IS NOT 1", {}},
      // a constant with trailing blanks compares as trimmed
      {"NAME = 'Pump A   '", "\"NAME\" = ?", {QStringLiteral("Pump A")}},
      // a quoted date against a date field, in the short date form
      {"TEST_DATE = '03/15/2005'", "\"TEST_DATE\" = ?", {QStringLiteral("2005-03-15")}},
      // a timestamp against a day covers the whole day
      {"MODIFIED = STOD('20050315')", "(\"MODIFIED\" >= ? AND \"MODIFIED\" < ?)", {QStringLiteral("2005-03-15"), QStringLiteral("2005-03-16")}},
  };
  for (const auto &shape : shapes) {
    SCOPED_TRACE(shape.filter);
    const SqlFragment sql = filterToSql(QString::fromLatin1(shape.filter), testColumn);
    EXPECT_EQ(sql.sql, QString::fromLatin1(shape.sql));
    EXPECT_EQ(sql.params, shape.params);
  }
}

TEST(ProgramFilters, BlankTextMeansNoFilter) {
  const SqlFragment sql = filterToSql(QStringLiteral("   "), testColumn);
  EXPECT_TRUE(sql.sql.isEmpty());
  EXPECT_TRUE(sql.params.isEmpty());
}

TEST(ProgramFilters, DottedKeywordsAndLogicalConstants) {
  EXPECT_EQ(filterToSql(QStringLiteral("SEQNO=1 .AND. .NOT. REMOVED .OR. Logged = .T."), testColumn).sql,
            QStringLiteral("((\"SEQNO\" = ? AND (\"REMOVED\") IS NOT 1) OR \"LOGGED\" = ?)"));
}

} // namespace
