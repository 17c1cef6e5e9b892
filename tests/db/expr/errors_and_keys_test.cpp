/*
 * Fixes the messages and positions of errors from parse, filterToSql and indexKeyToSql, and the
 * SQL parts an index key translates to. Each error case gives the text, the 0-based position the
 * ExprError reports and the start of its message. expectError also requires the message to end
 * with " at position N". The last two tests cover the nesting limit and long flat chains of one
 * operator.
 */
#include "db/expr/expression.h"
#include "fixtures.h"
#include <QDate>
#include <gtest/gtest.h>

using namespace quenda::db::expr;
using quenda::db::expr::testing::testColumn;

namespace {

struct ErrorCase {
  const char *text;
  int position;
  const char *message;
};

// The test fails if the action throws nothing. An exception that is not an ExprError is not caught
// here and escapes to the test runner.
void expectError(const std::function<void()> &action, const ErrorCase &c) {
  SCOPED_TRACE(c.text);
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const ExprError &e) {
    const QString what = QString::fromUtf8(e.what());
    EXPECT_EQ(e.position(), c.position) << what.toStdString();
    EXPECT_TRUE(what.startsWith(QString::fromUtf8(c.message))) << what.toStdString();
    EXPECT_TRUE(what.endsWith(QStringLiteral(" at position %1").arg(c.position))) << what.toStdString();
  }
}

TEST(ExpressionErrors, MalformedTextNamesWhereItWentWrong) {
  // The position marks where the error lies. An unclosed '(' reports the parenthesis itself (0 in
  // "(SEQNO=1"), and a missing operand reports the end of the text (11 in "SEQNO=1 AND").
  const ErrorCase cases[] = {
      {"(SEQNO=1", 0, "Missing ')' for the '('"},
      {"SEQNO=1)", 7, "Unexpected ')'"},
      {"SEQNO=", 6, "Missing operand"},
      {"SEQNO=1 AND", 11, "Missing operand"},
      {"SEQNO=1 AND OR NAME='A'", 12, "Unexpected 'OR'"},
      {"NAME='abc", 5, "Unterminated text constant"},
      {"NAME=\"abc'", 5, "Unterminated text constant"},
      {"SEQNO=5 AND FOO(NAME)", 12, "Unknown function FOO"},
      {"SEQNO=5 AND SUBSTR(NAME)=''", 12, "SUBSTR takes 2 to 3 argument(s), not 1"},
      {"UPPER(NAME,1)='A'", 0, "UPPER takes 1 argument(s), not 2"},
      {"UPPER(NAME='A'", 5, "Missing ')' for the '('"},
      {"SEQNO > Null", 6, "Null can only be compared with = or <>"},
      {"NAME @ 'A'", 5, "Unexpected character '@'"},
      {"SEQNO = 1 = 2", 10, "Unexpected '='"},
      {"", 0, "Empty expression"},
  };
  for (const auto &c : cases) expectError([&] { parse(QString::fromUtf8(c.text)); }, c);
}

TEST(ExpressionErrors, FiltersThatCannotBeTranslated) {
  // Positions point at the offending operand or function. In "TEST_DATE='soon'", TEST_DATE fills
  // 0–8 and '=' is at 9, so the constant is at 10. IIF and IFNULL report the start of the call.
  const ErrorCase cases[] = {
      {"BOGUS=1", 0, "Unknown field BOGUS"},
      {"(SEQNO=1) AND (bogus_field='x')", 15, "Unknown field bogus_field"},
      {"TEST_DATE='soon'", 10, "'soon' is not a valid date"},
      {"TEST_DATE>STOD('2005')", 10, "STOD: '2005' is not a date written yyyymmdd"},
      {"SEQNO='x'", 6, "'x' is not a number"},
      {"REMOVED='Y'", 8, "Cannot compare a logical value with text"},
      {"NAME = SEQNO", 5, "Cannot compare text with a number"},
      {"DTOS(TEST_DATE) < MODIFIED", 16, "Cannot compare text with a timestamp"},
      {"IIF(REMOVED, NAME, SEQNO) = 'A'", 0, "IIF: cannot choose between text and a number"},
      {"IFNULL(SEQNO, NAME) = 1", 0, "IFNULL: cannot choose between a number and text"},
      {"NAME AND SEQNO=1", 5, "AND needs logical operands"},
      {"! NAME", 0, "NOT needs logical operands"},
      {"SEQNO", 0, "A filter must be a logical expression"},
      {"CTOD(NAME) = TEST_DATE", 0, "CTOD cannot be used with field values here"},
  };
  for (const auto &c : cases) expectError([&] { filterToSql(QString::fromUtf8(c.text), testColumn); }, c);
}

TEST(IndexKeys, FieldListsAndKeyFunctions) {
  struct Expected {
    QString sql;
    ValueType type;
    bool descending;
  };
  // Each key part gives its SQL, its value type and whether it sorts descending. Names are
  // upper-cased and quoted, '+' splits a key into separate parts, DTOS becomes a replace/substr
  // over the date text, and DESCEND keeps the column's own type while setting descending.
  const std::pair<const char *, std::vector<Expected>> cases[] = {
      {"COMP_ID;SeqNo", {{"\"COMP_ID\"", ValueType::Text, false}, {"\"SEQNO\"", ValueType::Integer, false}}},
      {"ReportGroup;MenuSeq", {{"\"REPORTGROUP\"", ValueType::Text, false}, {"\"MENUSEQ\"", ValueType::Integer, false}}},
      {"UPPER(Name)", {{"upper(\"NAME\")", ValueType::Text, false}}},
      {"COMP_ID+DTOS(Test_Date)", {{"\"COMP_ID\"", ValueType::Text, false}, {"replace(substr(\"TEST_DATE\",1,10),'-','')", ValueType::Text, false}}},
      {"COMP_ID; DESCEND(Test_Date)", {{"\"COMP_ID\"", ValueType::Text, false}, {"\"TEST_DATE\"", ValueType::Date, true}}},
      {"SUBSTR(PLAN_STATUS,1,12)", {{"substr(\"PLAN_STATUS\",1,12)", ValueType::Text, false}}},
  };
  for (const auto &[key, expected] : cases) {
    SCOPED_TRACE(key);
    const auto parts = indexKeyToSql(QString::fromLatin1(key), testColumn);
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].sql, expected[i].sql);
      EXPECT_EQ(parts[i].type, expected[i].type);
      EXPECT_EQ(parts[i].descending, expected[i].descending);
    }
  }
}

TEST(IndexKeys, BadKeysNameTheirPosition) {
  // In "COMP_ID;;SeqNo" the second ';' is at 8. In "SUBSTR(NAME,1,'x')" the text constant starts
  // at 14.
  const ErrorCase cases[] = {
      {"COMP_ID;;SeqNo", 8, "Missing key part"},
      {"COMP_ID;BOGUS", 8, "Unknown field BOGUS"},
      {"COMP_ID;UPPER(NAME", 13, "Missing ')' for the '('"},
      {"SUBSTR(NAME,1,'x')", 14, "An index key can hold whole numbers as its only constants"},
      {"UPPER(DESCEND(NAME))", 6, "DESCEND cannot be used with field values here"},
  };
  for (const auto &c : cases) expectError([&] { indexKeyToSql(QString::fromUtf8(c.text), testColumn); }, c);
}

} // namespace

namespace {

QString repeated(const QString &piece, int count) { return piece.repeated(count); }

} // namespace

// Texts nested beyond SQLite's own limit are refused before anything walks them; what stays
// below it parses, translates and evaluates. A long flat chain of one operator is not nesting.
TEST(ExpressionErrors, DeepNestingIsRefusedClearly) {
  // Each text goes just over or far over the 1000-level limit: 4000 parentheses, 4000 nested UPPER
  // calls, 1001 nested "(SEQNO+" groups, and 5000 stacked NOT or unary minus operators.
  const QString tooDeep[] = {
      repeated("(", 4000) + "SEQNO=1" + repeated(")", 4000),
      "NAME=" + repeated("UPPER(", 4000) + "NAME" + repeated(")", 4000),
      "SEQNO=" + repeated("(SEQNO+", 1001) + "1" + repeated(")", 1001),
      repeated("NOT ", 5000) + "REMOVED",
      "SEQNO=" + repeated("-", 5000) + "SEQNO",
  };
  for (const QString &text : tooDeep) {
    SCOPED_TRACE(text.left(40).toStdString());
    try {
      parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const ExprError &e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The expression is nested too deeply (more than 1000 levels)"))
          << e.what();
    }
  }
  // These texts use 900 parentheses and chains of up to 50000 terms. Each must translate to
  // non-empty SQL and evaluate to a bool.
  const QString deepButFine[] = {
      repeated("(", 900) + "SEQNO=1" + repeated(")", 900),
      "SEQNO=" + repeated("SEQNO+", 10000) + "1",
      "SEQNO=" + repeated("SEQNO-SEQNO+", 5000) + "1",
      repeated("REMOVED AND ", 50000) + "REMOVED",
      repeated("REMOVED OR ", 50000) + "(" + repeated("SEQNO*", 900) + "SEQNO > 2)",
  };
  for (const QString &text : deepButFine) {
    SCOPED_TRACE(text.left(40).toStdString());
    const NodePtr node = parse(text);
    EXPECT_FALSE(toSql(node, testColumn).sql.isEmpty());
    // The row gives REMOVED true and every other field 0. Each text therefore yields a logical
    // result, and the OR case is decided by REMOVED.
    const QVariant result = evaluate(node, [](const QString &name) -> QVariant {
      return name.compare("REMOVED", Qt::CaseInsensitive) == 0 ? QVariant(true) : QVariant(qlonglong(0));
    });
    EXPECT_EQ(result.typeId(), QMetaType::Bool);
  }
}

// Translation writes each term once: the SQL of a chain grows with its terms, its placeholders
// match its values, and the errors name the operator they stand at.
TEST(ExpressionErrors, LongChainsTranslateTermByTerm) {
  const SqlFragment sum = filterToSql("SEQNO=" + repeated("SEQNO+", 10000) + "1", testColumn);
  // The left-hand SEQNO plus the 10000 repeats makes 10001 column references. The length limit
  // bounds the SQL to a fixed size per term.
  EXPECT_EQ(sum.sql.count(QLatin1String("\"SEQNO\"")), 10001);
  EXPECT_LT(sum.sql.size(), 10001 * 12);
  EXPECT_EQ(sum.sql.count(QLatin1Char('?')), sum.params.size());
  const SqlFragment all = filterToSql(repeated("SEQNO=1 AND ", 50000) + "SEQNO=1", testColumn);
  // Each of the 50001 comparisons binds its constant 1 as one parameter.
  EXPECT_EQ(all.params.size(), 50001);
  EXPECT_EQ(all.sql.count(QLatin1Char('?')), 50001);
  EXPECT_LT(all.sql.size(), 50001 * 24);

  // Each field gets a value of its own type, so evaluation meets the same type errors as
  // translation.
  const auto typedRow = [](const QString &name) -> QVariant {
    if (name == QLatin1String("NAME")) return QStringLiteral("a");
    if (name == QLatin1String("TEST_DATE")) return QDate(2005, 3, 15);
    if (name == QLatin1String("REMOVED") || name == QLatin1String("LOGGED")) return true;
    return qlonglong(1);
  };
  const ErrorCase cases[] = {
      {"SEQNO=1 AND REMOVED AND NAME AND LOGGED", 20, "AND needs logical operands"},
      {"SEQNO + 1 - NAME + 2 = 3", 10, "These values cannot be used with '-'"},
      {"TEST_DATE + 1 - TEST_DATE * 2 = 3", 26, "These values cannot be used with '*'"},
  };
  for (const auto &c : cases) {
    expectError([&] { filterToSql(QString::fromUtf8(c.text), testColumn); }, c);
    // Evaluation must report the same position and message as translation.
    expectError([&] { evaluate(parse(QString::fromUtf8(c.text)), typedRow); }, c);
  }
}
