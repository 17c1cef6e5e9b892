/*
 * Evaluates parsed expressions against a row with one field X and compares the results case by
 * case. run parses the text and gives evaluate a lookup that returns the case's value for X,
 * whatever its case, and throws Unknown field for any other name. check runs a table of cases,
 * putting the expression and the value of X into the failure trace.
 */
#include "db/expr/expression.h"
#include "db/expr/function_registry.h"
#include "db/expr/values.h"
#include "fixtures.h"
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace quenda::db::expr;

namespace {

struct Case {
  const char *expression;
  QVariant value;     // the value of the field X
  QVariant expected;
};

QVariant run(const QString &text, const QVariant &x) {
  return evaluate(parse(text), [&x](const QString &name) -> QVariant {
    if (name.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) return x;
    throw ExprError(QStringLiteral("Unknown field %1").arg(name), 0);
  });
}

void check(const std::vector<Case> &cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.expression << " with X = " << c.value.toString().toStdString());
    EXPECT_EQ(run(QString::fromUtf8(c.expression), c.value), c.expected);
  }
}

// A QVariant with no value, used by the cases for a field that holds nothing.
const QVariant empty;

TEST(Evaluate, TextComparisonsIgnoreTrailingBlanksAndTreatEmptyAsBlank) {
  // Trailing blanks on either side are ignored, but leading blanks and letter case are not. A
  // field with no value compares as blank text, so it sorts below 'B' and is not above 'A'.
  check({
      {"X = 'Pump A'", QStringLiteral("Pump A   "), true},
      {"X = 'Pump A   '", QStringLiteral("Pump A"), true},
      {"X = ' Pump A'", QStringLiteral("Pump A"), false},
      {"X = 'pump a'", QStringLiteral("Pump A"), false},
      {"UPPER(X) = 'PUMP A'", QStringLiteral("Pump A"), true},
      {"X < 'B'", QStringLiteral("Alpha"), true},
      {"X < 'B'", empty, true},
      {"X = ''", empty, true},
      {"X <> 'A'", empty, true},
      {"X > 'A'", empty, false},
  });
}

TEST(Evaluate, PrefixMatchOnAStarConstant) {
  // A '*' at the end of a right-hand constant makes the comparison a case-sensitive prefix match.
  // An empty field matches only a lone '*', and '<>' is the exact negation.
  check({
      {"X = 'Pu*'", QStringLiteral("Pump"), true},
      {"X = 'Pu*'", QStringLiteral("Pu"), true},
      {"X = 'Pu*'", QStringLiteral("pump"), false},
      {"X = 'Pu*'", QStringLiteral("P"), false},
      {"X = 'Pu*'", empty, false},
      {"X = '*'", empty, true},
      {"X <> 'Pu*'", QStringLiteral("Pump"), false},
      {"X <> 'Pu*'", empty, true},
      {"'Pump' = X", QStringLiteral("Pu*"), false},  // only a constant on the right is a pattern
  });
}

TEST(Evaluate, NullTestsAndEmptyValues) {
  // Null equals no value and all-blank text, but not the number 0. Against a number, an empty
  // field fails '=' and every ordering, yet passes '<>', so NOT of a failed '<' holds.
  check({
      {"X = Null", empty, true},
      {"X = Null", QStringLiteral("   "), true},
      {"X = Null", QStringLiteral("a"), false},
      {"X = Null", qlonglong(0), false},
      {"X <> Null", qlonglong(0), true},
      {"X <> Null", empty, false},
      {"(X= Null)", QDate(2005, 1, 1), false},
      {"X = 5", empty, false},
      {"X <> 5", empty, true},
      {"X < 5", empty, false},
      {"X >= 5", empty, false},
      {"NOT (X < 5)", empty, true},
  });
}

// An empty value of a known type compares as that type, whatever it meets; one of no known
// type takes the kind of the other side.
TEST(Evaluate, TypedEmptyValuesKeepTheirKind) {
  const QVariant noNumber = emptyOf(ExprKind::Number), noDate = emptyOf(ExprKind::Date), noText = emptyOf(ExprKind::Text);
  // An empty number equals '' yet fails every ordering, even against itself, while an empty text
  // is >= itself and below 'B'. An empty date plus 1 stays Null. UPPER turns an empty number into
  // text, so the last ordering holds.
  check({
      {"X = ''", noNumber, true},
      {"X <= ''", noNumber, false},
      {"X < '5'", noNumber, false},
      {"X <> '5'", noNumber, true},
      {"X >= ' '", noDate, false},
      {"X < '2005-03-15'", noDate, false},
      {"X + 1 = Null", noDate, true},
      {"X + 1 < STOD('20050101')", noDate, false},
      {"X >= X", noText, true},
      {"X >= X", noNumber, false},
      {"X < 'B'", noText, true},
      {"UPPER(X) >= ''", noNumber, true},
      {"IIF(True, X, 'a') = ''", noText, true},
  });
}

TEST(Evaluate, NumbersAsTextAndSubstrWithoutLength) {
  // -1.0 becomes "-1", with no decimals. 9007199254740993 is 2^53+1, which a double cannot hold,
  // so integers are written exactly. A SUBSTR start of 0 or below -length gives the whole text,
  // and -2 gives the last two characters.
  check({
      {"UPPER(X)", -1.0, QStringLiteral("-1")},
      {"UPPER(X)", 2.5, QStringLiteral("2.5")},
      {"LEN(X)", 1e20, qlonglong(5)},
      {"UPPER(X)", qlonglong(9007199254740993), QStringLiteral("9007199254740993")},
      {"SUBSTR(X, -5)", QStringLiteral("abc"), QStringLiteral("abc")},
      {"SUBSTR(X, 0)", QStringLiteral("abc"), QStringLiteral("abc")},
      {"SUBSTR(X, -2)", QStringLiteral("abc"), QStringLiteral("bc")},
  });
  // IIF mixing text and a number, and IFNULL with a number field and a text fallback, are refused
  // when evaluated.
  EXPECT_THROW(run(QStringLiteral("IIF(True, X, 5)"), QStringLiteral("a")), ExprError);
  EXPECT_THROW(run(QStringLiteral("IFNULL(X, 'a')"), qlonglong(1)), ExprError);
}

TEST(Evaluate, LogicalsAndNegation) {
  // '!', '.NOT.' and NOT all negate, and an empty logical field counts as false.
  check({
      {"! X", true, false},
      {"! X", false, true},
      {"! X", empty, true},
      {".NOT. X", empty, true},
      {"X AND True", empty, false},
      {"X = False", empty, true},
      {"X = True", empty, false},
      {"X = .T.", true, true},
      {"NOT X AND True", false, true},
      {"X OR False", true, true},
      {"NOT NOT X", true, true},
  });
}

TEST(Evaluate, NumbersAndDates) {
  // Numbers compare across integer, double and numeric text. Date text is read as yyyy-mm-dd or
  // mm/dd/yyyy. A timestamp compares with an STOD date by its day, so 23:59 on the 15th equals the
  // 15th, and midnight on the 15th is not on or before the 14th.
  check({
      {"X = 5", 5.0, true},
      {"X = '5'", qlonglong(5), true},
      {"(X>=5)AND(X<=10)", 7.5, true},
      {"(NOT((X>=5)AND(X<=10)))", 10.5, true},
      {"X > -1.5", -1.0, true},
      {"X >= STOD('20050101')", QDate(2005, 1, 1), true},
      {"X < STOD('20050101')", QDate(2004, 12, 31), true},
      {"X = '2005-03-15'", QDate(2005, 3, 15), true},
      {"X = '03/15/2005'", QDate(2005, 3, 15), true},
      {"X = STOD('20050315')", QDateTime(QDate(2005, 3, 15), QTime(23, 59)), true},
      {"X <= STOD('20050314')", QDateTime(QDate(2005, 3, 15), QTime(0, 0)), false},
      {"X = STOD('')", empty, true},
  });
}

TEST(Evaluate, FunctionsAndArithmetic) {
  // AT gives a 1-based position, and 0 for no match, an empty needle or an empty field. SUBSTR
  // past the end gives a null string. UCASE leaves 'ä' unchanged. A date plus 1 crosses into
  // March, and a date minus a date gives 31 days. 7 / 2 gives 3.5, and '+' on text keeps its
  // blanks.
  check({
      {"AT('b', X)", QStringLiteral("abcb"), qlonglong(2)},
      {"AT('z', X)", QStringLiteral("abc"), qlonglong(0)},
      {"AT('', X)", QStringLiteral("abc"), qlonglong(0)},
      {"AT('a', X)", empty, qlonglong(0)},
      {"LEN(RTRIM(X))", QStringLiteral("ab  "), qlonglong(2)},
      {"LEN(X)", empty, qlonglong(0)},
      {"SUBSTR(X, 2, 3)", QStringLiteral("abcdef"), QStringLiteral("bcd")},
      {"SUBSTR(X, 5)", QStringLiteral("abcdef"), QStringLiteral("ef")},
      {"SUBSTR(X, 73, 1)", QStringLiteral("abc"), QString()},
      {"IFNULL(X, 'none')", empty, QStringLiteral("none")},
      {"UCASE(X)", QStringLiteral("p\u00e4x"), QStringLiteral("P\u00e4X")},
      {"DTOS(X)", QDate(2005, 3, 5), QStringLiteral("20050305")},
      {"YEAR(X) * 100 + MONTH(X)", QDate(2005, 3, 5), qlonglong(200503)},
      {"X + 1", QDate(2005, 2, 28), QDate(2005, 3, 1)},
      {"X - STOD('20050101')", QDate(2005, 2, 1), qlonglong(31)},
      {"1 + 2 * X", qlonglong(3), qlonglong(7)},
      {"X / 2", qlonglong(7), 3.5},
      {"X + 'b'", QStringLiteral("a "), QStringLiteral("a b")},
      {"IIF(X > 2, 'big', 'small')", qlonglong(3), QStringLiteral("big")},
  });
}

TEST(Evaluate, RegisteredFunctionsAreAvailable) {
  // TwiceOf takes exactly one argument and has no SQL form. Its name is matched without regard to
  // case.
  registerFunction({QStringLiteral("TwiceOf"), 1, 1, [](const QVariantList &a) { return QVariant(a[0].toLongLong() * 2); }, {}});
  EXPECT_EQ(run(QStringLiteral("twiceof(X) + 1"), qlonglong(4)), QVariant(qlonglong(9)));
  // without an SQL form it is refused in filters, naming the function
  try {
    // Translating the filter names the function and reports position 0, where its call starts.
    filterToSql(QStringLiteral("TWICEOF(SEQNO) = 2"), quenda::db::expr::testing::testColumn);
    FAIL() << "expected an error";
  } catch (const ExprError &e) {
    EXPECT_EQ(e.position(), 0);
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("TWICEOF")));
  }
}

} // namespace
