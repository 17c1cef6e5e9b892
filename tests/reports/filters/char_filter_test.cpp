/*
 * Checks the filter classes that turn a search choice into an expression-language string and a
 * readable description. They are character match filters, a mapped-key filter fed from a
 * display/key list, a plan-status filter that searches slices of one field, a character range
 * filter and a numeric filter. Most tests set a field name, operator and values, then compare
 * Expression and Description text exactly. They also parse the expression with db::expr::parse to
 * prove it is well formed, and one test evaluates the parsed expressions against sample rows.
 */
#include "db/expr/expression.h"
#include "reports/filters/char_filter.h"
#include "reports/filters/range_filters.h"
#include <QLocale>
#include "qstring_print.h"
#include <gtest/gtest.h>

namespace quenda::reports {
namespace {

// One operator's inputs and the exact expression and description it must produce.
struct CharCase {
  TkfCharSearchOp op;
  const char *text;
  bool caseSensitive;
  const char *expression;
  const char *description;
};

TEST(CharFilter, ExpressionsAndDescriptionsPerOperator) {
  // The field "system" comes out as SYSTEM. Case-insensitive cases wrap it in upper() and
  // uppercase the text, while case-sensitive ones use both as given. Begins-with trims the text
  // and puts a trailing * inside an equality, and contains uses AT(...)>0. Any-of and none-of
  // split the text on commas or spaces, keep quoted phrases whole and join the terms with OR.
  // Blank ignores the text.
  const CharCase cases[] = {
      {fcsoExactlyLike, "ab", false, R"((upper(SYSTEM)="AB"))", R"(SYSTEM is exactly like "ab")"},
      {fcsoNotExactlyLike, "ab", true, R"((NOT(SYSTEM="ab")))", R"(SYSTEM is not exactly like "ab")"},
      {fcsoBeginsWith, " AB ", false, R"((upper(SYSTEM)="AB*"))", R"(SYSTEM begins with "AB")"},
      {fcsoNotBeginsWith, "AB", false, R"((NOT(upper(SYSTEM)="AB*")))", R"(SYSTEM does not begin with "AB")"},
      {fcsoContains, "x", false, R"((AT("X",upper(SYSTEM))>0))", R"(SYSTEM contains "x")"},
      {fcsoNotContains, "x", false, R"((NOT(AT("X",upper(SYSTEM))>0)))", R"(SYSTEM does not contain "x")"},
      {fcsoContainsAnyOf, "pump, valve", false, R"(((AT("PUMP",upper(SYSTEM))>0)OR(AT("VALVE",upper(SYSTEM))>0)))",
       "SYSTEM contains any of [pump,valve]"},
      {fcsoContainsNoneOf, "a \"b c\"", false, R"((NOT((AT("A",upper(SYSTEM))>0)OR(AT("B C",upper(SYSTEM))>0))))",
       "SYSTEM contains none of [a,\"b c\"]"},
      {fcsoBlank, "ignored", false, "(LEN(RTRIM(SYSTEM))=0)", "SYSTEM is empty"},
      {fcsoNotBlank, "", false, "(NOT(LEN(RTRIM(SYSTEM))=0))", "SYSTEM is not empty"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expression);
    TkfCharFilter f;
    f.SetFieldName("system");
    f.SetCaseSensitive(c.caseSensitive);
    f.SetSearchOp(c.op);
    f.SetSearchString(c.text);
    // Blank operators count as active even when the text is ignored or empty.
    ASSERT_TRUE(f.IsActive());
    EXPECT_EQ(f.Expression(), QString(c.expression));
    EXPECT_EQ(f.Description(true), QString(c.description));
    // Parsing must not throw, so the text is valid in the expression language, not only equal to a
    // fixed string.
    EXPECT_NO_THROW(db::expr::parse(f.Expression()));
  }
}

TEST(CharFilter, SearchTextRules) {
  TkfCharFilter f;
  f.SetFieldName("SYSTEM");
  EXPECT_FALSE(f.IsActive());  // begins with, empty text
  f.SetSearchOp(fcsoContainsAnyOf);
  f.SetSearchString("pump, valve");
  // The space after the comma is dropped from the stored text, and the items are uppercased for
  // case-insensitive matching.
  EXPECT_EQ(f.SearchString(), "pump,valve");
  EXPECT_EQ(f.SearchItems(), (QStringList{"PUMP", "VALVE"}));
  // A later operator change normalises the text again but keeps the compared key and items.
  f.SetSearchOp(fcsoBlank);
  EXPECT_EQ(f.SearchString(), "");
  EXPECT_EQ(f.SearchKey(), "PUMP,VALVE");
  EXPECT_TRUE(f.IsActive());
  // Lower char case lowercases the text as it is set, so "MiXed" is stored as "mixed".
  f.SetCharCase(TkfCharCase::Lower);
  f.SetSearchOp(fcsoContains);
  f.SetSearchString("MiXed");
  EXPECT_EQ(f.SearchString(), "mixed");
  // GetFieldExpr gives an SQL form: the name in double quotes, nulls replaced by an empty string,
  // and UCASE when matching ignores case.
  EXPECT_EQ(f.GetFieldExpr(0), "UCASE(IFNULL(\"SYSTEM\",''))");
  // The alias is uppercased and prefixed to the field, and case-sensitive matching drops UCASE.
  f.SetSQLTableAlias("c");
  f.SetCaseSensitive(true);
  EXPECT_EQ(f.GetFieldExpr(0), "IFNULL(C.\"SYSTEM\",'')");
}

// Values with quotes, apostrophes and stars select exactly the rows holding them.
TEST(CharFilter, AwkwardValuesMatchTheirRowsOnly) {
  // The rows hold a star, apostrophes, double quotes and a plus, next to near-misses such as "AB"
  // and "ABC" that would match if those characters acted as patterns.
  const QStringList rows = {"AB", "AB*", "ABC", "O'NEIL", "SAY \"HI\"", "IT'S \"X\"", "IT'S \"X\" TOO", "A+B"};
  struct Case {
    TkfCharSearchOp op;
    QString value;
    QStringList expected;
  };
  // A typed star is literal: exactly-like "AB*" and begins-with "AB*" both match only the row
  // "AB*".
  const Case cases[] = {
      {fcsoExactlyLike, "AB*", {"AB*"}},
      {fcsoExactlyLike, "o'neil", {"O'NEIL"}},
      {fcsoExactlyLike, "say \"hi\"", {"SAY \"HI\""}},
      {fcsoExactlyLike, "it's \"x\"", {"IT'S \"X\""}},
      {fcsoBeginsWith, "it's \"x\"", {"IT'S \"X\"", "IT'S \"X\" TOO"}},
      {fcsoBeginsWith, "AB*", {"AB*"}},
      {fcsoBeginsWith, "A+", {"A+B"}},
      {fcsoContains, "'", {"O'NEIL", "IT'S \"X\"", "IT'S \"X\" TOO"}},
      {fcsoContains, "*", {"AB*"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    TkfCharFilter f;
    f.SetFieldName("NAME");
    f.SetSearchOp(c.op);
    f.SetSearchString(c.value);
    // Each expression is parsed once and then evaluated per row with a resolver that answers every
    // field name with that row's value.
    const auto node = db::expr::parse(f.Expression());
    QStringList hits;
    for (const QString &row : rows)
      if (db::expr::evaluate(node, [&](const QString &) { return QVariant(row); }).toBool()) hits << row;
    EXPECT_EQ(hits, c.expected) << f.Expression().toStdString();
  }
}

TEST(MappedKeyFilter, ChoosingKeysAndIncludeAll) {
  TkfMappedKeyFilter f;
  f.SetFieldName("SHEET_NO");
  f.SetFieldUserName("Sheet");
  f.SetSearchOp(fcsoExactlyLike);
  // Each entry is display text and a key separated by a tab; the first, "(Include All)", has an
  // empty key.
  f.KeyList = {"(Include All)\t", "Pump test A\t12", "Valve test\t13"};
  // Choosing entry 1 filters on its key 12, not on its display text.
  f.ChooseKey(1);
  EXPECT_EQ(f.Expression(), R"((upper(SHEET_NO)="12"))");
  QStringList full, brief;
  // The full description uses the field's user name and the entry's display text; the brief one
  // uses the display text alone.
  f.Describe(full, false);
  f.Describe(brief, true);
  EXPECT_EQ(full, QStringList{"Sheet is Pump test A"});
  EXPECT_EQ(brief, QStringList{"Pump test A"});
  // The include-all entry turns the filter off and leaves the brief description empty.
  f.ChooseKey(0);
  EXPECT_FALSE(f.IsActive());
  brief.clear();
  f.Describe(brief, true);
  EXPECT_TRUE(brief.isEmpty());
  // A key preset before the list is filled is kept and found again.
  f.SetSearchString("13");
  // SelectCurrentKey returns the list index whose key matches the search text, here 2 for "13".
  EXPECT_EQ(f.SelectCurrentKey(), 2);
  EXPECT_EQ(f.DisplayText(), "Valve test");
}

TEST(PlanStatusFilter, TermsPickTheirPartOfThePlan) {
  struct Case {
    TkfPlanStatusTerm term;
    int ipx;
    const char *fieldExpr;
    const char *name;
  };
  // Interval k is the 12-character slice starting at 1 + 12(k − 1), so interval 1 starts at 1 and
  // interval 6 at 61; preservice is the single character at 73. With IPX 30 the current terms
  // expect interval 3 (from 25), a 4-character period at 29 and a one-character status at 30. With
  // IPX 80 the outage term gives the preservice character instead.
  const Case cases[] = {
      {fpstLongTerm, 0, "upper(PLAN)", "Long Term Plan"},
      {fpstInterval1, 0, "SUBSTR(upper(PLAN),1,12)", "Interval 1"},
      {fpstInterval6, 0, "SUBSTR(upper(PLAN),61,12)", "Interval 6"},
      {fpstPSI, 0, "SUBSTR(upper(PLAN),73,1)", "Preservice"},
      {fpstCurrentInterval, 30, "SUBSTR(upper(PLAN),25,12)", "Interval 3"},
      {fpstCurrentPeriod, 30, "SUBSTR(upper(PLAN),29,4)", "Interval 3"},
      {fpstCurrentOutage, 30, "SUBSTR(upper(PLAN),30,1)", "Current Outage Status"},
      {fpstCurrentOutage, 80, "SUBSTR(upper(PLAN),73,1)", "Preservice"},
  };
  for (const auto &c : cases) {
    TkfPlanStatusFilter f;
    f.SetFieldName("PLAN");
    f.IPX = c.ipx;
    f.SetPlanStatusTerm(c.term);
    // The search items are uppercased into "S,X" and each is looked for with AT in the slice,
    // joined by OR.
    f.SetSearchString("s, x");
    EXPECT_EQ(f.GetFieldExpr(1), QString(c.fieldExpr));
    EXPECT_EQ(f.Description(false), QString(c.name) + " contains [S,X]");
    EXPECT_EQ(f.Expression(),
              QString("((AT(\"S\",%1)>0)OR(AT(\"X\",%1)>0))").arg(c.fieldExpr));
  }
  TkfPlanStatusFilter all;
  all.SetFieldName("PLAN");
  all.SetSearchString("S");
  // Without a term set, search text alone leaves the filter inactive.
  EXPECT_FALSE(all.IsActive());
}

TEST(CharRangeFilter, ExpressionsAndDescriptions) {
  struct Case {
    TkfCharRangeSearchOp op;
    const char *expression;
    const char *description;
  };
  // Values go in single quotes as given while the field is wrapped in upper(), and blank operators
  // compare with Null.
  const Case cases[] = {
      {fcrsoEqual, "(upper(COMP_NO)='a1')", "COMP_NO equal a1"},
      {fcrsoNotEqual, "(upper(COMP_NO)<>'a1')", "COMP_NO does not equal a1"},
      {fcrsoLessThan, "(upper(COMP_NO)<'a1')", "COMP_NO is less than a1"},
      {fcrsoGreaterThan, "(upper(COMP_NO)>'a1')", "COMP_NO is greater than a1"},
      {fcrsoBetween, "((upper(COMP_NO)>='a1')AND(upper(COMP_NO)<='b'))", "COMP_NO is between a1 and b"},
      {fcrsoNotBetween, "(NOT((upper(COMP_NO)>='a1')AND(upper(COMP_NO)<='b')))", "COMP_NO is not between a1 and b"},
      {fcrsoBlank, "(upper(COMP_NO)= Null)", "COMP_NO is empty"},
      {fcrsoNotBlank, "(NOT (upper(COMP_NO)= Null))", "COMP_NO is not empty"},
  };
  for (const auto &c : cases) {
    TkfCharRangeFilter f;
    f.SetFieldName("comp_no");
    f.SetValue1("a1");
    f.SetValue2("b");
    f.SetSearchOp(c.op);
    EXPECT_EQ(f.Expression(), QString(c.expression));
    EXPECT_EQ(f.Description(false), QString(c.description));
    EXPECT_NO_THROW(db::expr::parse(f.Expression()));
  }
  TkfCharRangeFilter f;
  f.SetFieldName("X");
  EXPECT_FALSE(f.IsActive());
  f.SetSearchOp(fcrsoEqual);
  f.SetValue1("O'NEIL");
  // A value containing an apostrophe is quoted with double quotes instead.
  EXPECT_EQ(f.Expression(), "(upper(X)=\"O'NEIL\")");
}

TEST(NumericFilter, ExpressionsIgnoreTheWorkstationsDecimalComma) {
  // A German default locale formats 5.5 as 5,5: descriptions follow the locale, while expressions
  // must keep the dot.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    TkfNumSearchOp op;
    const char *expression;
    const char *description;
  };
  const Case cases[] = {
      {fnsoEqual, "(F=5.5)", "F equal 5,5"},
      {fnsoNotEqual, "(F<>5.5)", "F does not equal 5,5"},
      {fnsoLessThan, "(F<5.5)", "F is less than 5,5"},
      {fnsoLessThanOrEqualTo, "(F<=5.5)", "F is less or equal to 5,5"},
      {fnsoGreaterThan, "(F>5.5)", "F is greater than 5,5"},
      {fnsoGreaterThanOrEqualTo, "(F>=5.5)", "F is greater or equal to 5,5"},
      {fnsoBetween, "((F>=5.5)AND(F<=10))", "F is between 5,5 and 10"},
      {fnsoNotBetween, "(NOT((F>=5.5)AND(F<=10)))", "F is not between 5,5 and 10"},
      {fnsoBlank, "(F= Null)", "F is empty"},
      {fnsoNotBlank, "(NOT (F= Null))", "F is not empty"},
  };
  for (const auto &c : cases) {
    TkfNumericFilter f;
    f.SetFieldName("f");
    f.SetValue1(5.5);
    f.SetValue2(10);
    f.SetSearchOp(c.op);
    EXPECT_EQ(f.Expression(), QString(c.expression));
    EXPECT_EQ(f.Description(false), QString(c.description));
    EXPECT_NO_THROW(db::expr::parse(f.Expression()));
  }
  // EXPECT failures do not end the test, so this reset still runs after a mismatch in the loop.
  QLocale::setDefault(QLocale::c());
  TkfNumericFilter any;
  any.SetFieldName("F");
  EXPECT_FALSE(any.IsActive());
  // With no value set, the SQL field expression maps nulls to 0.
  EXPECT_EQ(any.GetFieldExpr(0), "IFNULL(\"F\",0)");
}

} // namespace
} // namespace quenda::reports
