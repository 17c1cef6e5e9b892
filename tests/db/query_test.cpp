/*
 * Tests Query, which runs SQL on the fixture's connection. Call setSql, type the named parameters
 * with declareParams or declareParam, set them with setParam, then call open or execSql. Result
 * fields are typed from the catalog or from their values, results refuse editing, and the hidden
 * __rid column is not exposed as a field.
 */
#include "dataset_fixture.h"
#include "db/query.h"

using namespace quenda::db;

using QueryTest = DatasetTest;

TEST_F(QueryTest, TypedParametersAndResultFieldTypes) {
  addComponents(4);
  // Only K2 gets a rating and an install date, so only K2 can pass the Rating and Installed
  // conditions.
  db.exec("UPDATE COMPONENTS SET Rating = 2.5, Installed = '2010-01-04' WHERE COMP_ID = 'K2'");
  Query query(db);
  query.setSql("SELECT c.COMP_ID, c.Rating, c.Installed, length(c.Component_Number) AS Len, :when AS Day "
               "FROM COMPONENTS c WHERE c.System = :sys AND c.Rating > :min AND c.Installed <= :when");
  // Each line declares one parameter as name=letter: S is text, N is a number, D is a date.
  query.declareParams(parseParamList("sys=S\nmin=N\nwhen=D"));
  // Parameter names match without regard to case, and the leading colon is optional, so both
  // ":SYS" and "min" bind.
  query.setParam(":SYS", "S2");
  query.setParam("min", 1);
  query.setParam("when", QDate(2010, 1, 4));
  query.open();
  ASSERT_EQ(query.recordCount(), 1);
  EXPECT_EQ(query.fieldByName("COMP_ID").asString(), "K2");
  // The rating comes back as a Decimal, not a double.
  EXPECT_EQ(query.fieldByName("Rating").value(), QVariant::fromValue(quenda::Decimal::parse("2.5")));
  EXPECT_EQ(query.fieldByName("Installed").value(), QVariant(QDate(2010, 1, 4)));  // typed by the catalog
  EXPECT_EQ(query.fieldByName("Len").type(), FieldType::Integer);                  // typed by its values
  EXPECT_EQ(query.fieldByName("Len").asInteger(), 5);
  // A bound parameter echoed as a column has no catalog type, so the date comes back as its stored
  // text.
  EXPECT_EQ(query.fieldByName("Day").asString(), "2010-01-04");
  EXPECT_EQ(query.fieldCount(), 5);
  EXPECT_EQ(errorCode([&] { query.edit(); }), ErrorCode::DatasetStateError);  // results are read-only

  // Parameter values are kept across close. Only sys changes before reopening, and S9 matches no
  // row.
  query.close();
  query.setParam("sys", "S9");
  query.open();
  EXPECT_TRUE(query.isEmpty());
}

TEST_F(QueryTest, ParameterErrorsAreClear) {
  Query query(db);
  query.setSql("SELECT * FROM EXAMS WHERE SeqNo = :n");
  query.declareParam("n", ParamType::Integer);
  // A declared Integer parameter refuses non-numeric text and dates as soon as setParam is called,
  // not at open.
  EXPECT_EQ(errorCode([&] { query.setParam("n", "abc"); }), ErrorCode::ParameterError);
  EXPECT_EQ(errorCode([&] { query.setParam("n", QDate(2010, 1, 1)); }), ErrorCode::ParameterError);
  EXPECT_EQ(errorCode([&] { query.open(); }), ErrorCode::ParameterError);  // no value yet
  EXPECT_FALSE(query.isActive());
  // A misspelled statement fails with SqlError when it is prepared.
  query.setSql("SELEKT 1");
  EXPECT_EQ(errorCode([&] { query.prepare(); }), ErrorCode::SqlError);
}

TEST_F(QueryTest, ExecSqlRunsStatementsAndScripts) {
  addComponents(5);
  Query query(db);
  query.setSql("UPDATE COMPONENTS SET System = :sys WHERE RECORD_TYPE = 'P'");
  query.setParam("sys", "SX");
  // execSql returns the number of rows changed; the test expects three of the five components to
  // have type P.
  EXPECT_EQ(query.execSql(), 3);
  query.setSql("DELETE FROM COMPONENTS WHERE COMP_ID = :id; DELETE FROM COMPONENTS WHERE COMP_ID = 'K2';");
  query.setParam("id", "K1");
  // The script's two statements each delete one row, and the count returned covers both.
  EXPECT_EQ(query.execSql(), 2);
  EXPECT_EQ(column("SELECT count(*) FROM COMPONENTS WHERE System = 'SX'"), QStringList{"2"});
}

TEST_F(QueryTest, HiddenIdentityLocateAndLookup) {
  addComponents(3);
  Query query(db);
  query.setSql("SELECT * FROM COMPONENTS ORDER BY COMP_ID DESC");
  query.open();
  // The row id is not exposed as a field, even with SELECT *.
  EXPECT_EQ(query.findField("__rid"), nullptr);
  EXPECT_EQ(walk(query, "COMP_ID"), (QStringList{"K3", "K2", "K1"}));
  // Both the field name and the value are compared without regard to case. K2 is second in the
  // descending walk K3, K2, K1, so recNo is 2.
  EXPECT_TRUE(query.locate("component_number", "c0002", LocateOption::CaseInsensitive));
  EXPECT_EQ(query.recNo(), 2);
  // lookup returns the named field of the row whose key matches, or a null QVariant when no row
  // does.
  EXPECT_EQ(query.lookup("COMP_ID", {"K1"}, "Component_Number").toString(), "C0001");
  EXPECT_TRUE(query.lookup("COMP_ID", {"K9"}, "Component_Number").isNull());
}
