/*
 * Tests the parameter helpers. parseParamList reads name=type lines into ParamDecl entries.
 * convertParam checks one value against its declared type and converts it. bindParam binds a
 * converted value by name into a prepared Statement. Refusals raise DbError with ParameterError,
 * and the message names the parameter.
 */
#include "base/decimal.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/sql_params.h"
#include "engine_fixture.h"
#include <QDate>

using namespace quenda;
using namespace quenda::db;

TEST(SqlParams, ParamListLinesDeclareTypedParameters) {
  // The input has CRLF line endings, spaces around name and type, a full type word, and a
  // lower-case letter. The unknown type X, a line without '=', an empty name and a blank line are
  // dropped without error, so four entries remain.
  const QList<ParamDecl> params =
      parseParamList("pSessionID1=I\r\npTestDate=Date\n  pName = s \npValue=N\npOther=X\nnoequals\n=I\n\n");
  EXPECT_EQ(params, (QList<ParamDecl>{{"pSessionID1", ParamType::Integer},
                                      {"pTestDate", ParamType::Date},
                                      {"pName", ParamType::Text},
                                      {"pValue", ParamType::Float}}));
}

TEST(SqlParams, ValuesAreConvertedOrRefusedByType) {
  const ParamDecl date{"pDate", ParamType::Date}, text{"pText", ParamType::Text}, integer{"pInt", ParamType::Integer},
      number{"pNum", ParamType::Float};
  // Text accepts only strings. Integer accepts whole numbers and digit strings with surrounding
  // blanks, but not 4.5 or "4x". Float accepts a Decimal or numeric text and yields a double. Date
  // accepts a QDate or ISO text, but not a number.
  struct Case {
    ParamDecl param;
    QVariant in;
    QVariant out;  // invalid = refused
  } cases[] = {
      {date, QDate(2024, 5, 1), QDate(2024, 5, 1)},
      {date, QString("2024-05-01"), QDate(2024, 5, 1)},
      {date, 17, QVariant()},
      {text, QString("x"), QString("x")},
      {text, 5, QVariant()},
      {integer, 42, qint64(42)},
      {integer, QString(" 42 "), qint64(42)},
      {integer, 4.5, QVariant()},
      {integer, QString("4x"), QVariant()},
      {number, QVariant::fromValue(Decimal::parse("1.25")), 1.25},
      {number, QString("2.5"), 2.5},
      {number, QDate(2024, 5, 1), QVariant()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.param.name + " " + c.in.toString()).toStdString());
    // An invalid expected value marks a refusal. ADD_FAILURE records the failure without leaving
    // the loop, so the later cases still run.
    if (!c.out.isValid()) {
      try {
        convertParam(c.param, c.in);
        ADD_FAILURE() << "accepted";
      } catch (const DbError &e) {
        EXPECT_EQ(e.code(), ErrorCode::ParameterError);
        EXPECT_TRUE(e.message().contains(c.param.name));
      }
    } else {
      EXPECT_EQ(convertParam(c.param, c.in), c.out);
    }
  }
  // A null input passes through as null and is not refused, even for Integer.
  EXPECT_TRUE(convertParam(integer, QVariant()).isNull());
}

using SqlParamsTest = EngineTest;

TEST_F(SqlParamsTest, TypedParametersBindByName) {
  // The INSERT below supplies a NULL ahead of the two declared fields, so the created table has
  // one more leading column.
  db.catalog().createTable("HISTORY", {parseFieldSpec("TestDate|DATE|4|0;"), parseFieldSpec("Value|NUMERIC|20|4;")});
  db.exec("INSERT INTO HISTORY VALUES (NULL, '2024-05-01', 1.5), (NULL, '2024-06-01', 2.5)");
  Statement query = db.prepare("SELECT Value FROM HISTORY WHERE TestDate >= :pFrom AND Value > :pMin");
  for (const ParamDecl &param : parseParamList("pFrom=D\npMin=N"))
    bindParam(query, param, param.type == ParamType::Date ? QVariant(QDate(2024, 5, 15)) : QVariant(1));
  ASSERT_TRUE(query.step());
  EXPECT_EQ(query.value(0).toDouble(), 2.5);
  EXPECT_FALSE(query.step());
  // Binding a name the statement does not contain throws DbError.
  EXPECT_THROW(bindParam(query, {"pNoSuch", ParamType::Text}, QString("x")), DbError);
}
