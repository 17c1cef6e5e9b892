/*
 * Checks filterToSql on the fixture filter texts in four ways. Every text must translate without
 * throwing into non-empty SQL, with one placeholder per bound parameter. Chosen texts must give
 * exact SQL and parameter lists. Blank text must give an empty fragment, and dotted keywords must
 * parse. Column names resolve through testColumn, which upper-cases and quotes the names it knows.
 */
#include "db/expr/expression.h"
#include "fixtures.h"
#include <gtest/gtest.h>

using namespace quenda::db::expr;
using quenda::db::expr::testing::programFilters;
using quenda::db::expr::testing::testColumn;

namespace {

TEST(ProgramFilters, EveryTextTheProgramBuildsTranslates) {
  for (const char *text : programFilters) {
    SCOPED_TRACE(text);
    SqlFragment sql;
    // ASSERT rather than EXPECT, so a throwing filter ends the whole test instead of going on to
    // check the default-constructed fragment.
    ASSERT_NO_THROW(sql = filterToSql(QString::fromLatin1(text), testColumn));
    EXPECT_FALSE(sql.sql.isEmpty());
    // Constants travel as parameters only.
    EXPECT_EQ(sql.sql.count(QLatin1Char('?')), sql.params.size());
    // Each of these strings appears as a constant in some fixture filter, so finding one in the
    // SQL text means the constant was written inline rather than bound; for example SessionID=123
    // must give a ? with 123 in params.
    EXPECT_FALSE(sql.sql.contains(QLatin1String("rgPlan")) || sql.sql.contains(QLatin1String("2005")) ||
                 sql.sql.contains(QLatin1String("PUMP")) || sql.sql.contains(QLatin1String("123")));
  }
}

// One expected translation: the filter text, the exact SQL it must produce and the parameters,
// compared in order.
struct Shape {
  const char *filter;
  const char *sql;
  QVariantList params;
};

TEST(ProgramFilters, RepresentativeTranslations) {
  // The expected strings show how NULL is handled. Negating a logical becomes IS NOT 1, so a NULL
  // field passes. Logged = False and <> also accept NULL. = Null matches both NULL and empty text.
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

// Whitespace-only text translates to an empty SQL string with no parameters rather than failing.
TEST(ProgramFilters, BlankTextMeansNoFilter) {
  const SqlFragment sql = filterToSql(QStringLiteral("   "), testColumn);
  EXPECT_TRUE(sql.sql.isEmpty());
  EXPECT_TRUE(sql.params.isEmpty());
}

// .AND., .OR., .NOT. and .T. act as keywords; the expected grouping shows AND binding tighter than
// OR, and .T. bound as a parameter like True.
TEST(ProgramFilters, DottedKeywordsAndLogicalConstants) {
  EXPECT_EQ(filterToSql(QStringLiteral("SEQNO=1 .AND. .NOT. REMOVED .OR. Logged = .T."), testColumn).sql,
            QStringLiteral("((\"SEQNO\" = ? AND (\"REMOVED\") IS NOT 1) OR \"LOGGED\" = ?)"));
}

} // namespace
