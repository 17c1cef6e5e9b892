/*
 * Runs the stored SQL scripts from the install folder's sql directory against a seeded plant
 * database and checks the rows they produce. Once per suite the fixture builds the script table in
 * a "home" folder and an empty plant database. Before each test it copies that database file into
 * a fresh folder, connects both databases, and seeds components, exams, tests, surveillances and
 * steps in one transaction. Tests load scripts by id from the home connection and run them in one
 * of two ways: with their declared parameters through db::Query, or by stepping selector rows
 * through db::Statement. A last test covers how parseScriptSource reads a script file's header and
 * which inputs make it fail.
 */
#include "db/catalog.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/table.h"
#include "db/transaction.h"
#include "storage/script_table.h"
#include "storage/storage_error.h"
#include "storage/structure_check.h"
#include "storage_test_support.h"
#include "support/temp_dir.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quenda;
using namespace quenda::storage;
using db::ParamType;

namespace {

// A plant/unit database with a small plan, and the program folder's script table.
class StoredScripts : public ::testing::Test {
protected:
  // The empty plant database and the script table are built once; each test works on a copy.
  static void SetUpTestSuite() {
    // The templates live for the whole suite and are freed in TearDownTestSuite.
    templates_ = new TestDir;
    // 11 is the number of scripts the first test lists.
    ASSERT_EQ(buildScriptTable(installDir() + "sql", templates_->path() + "home"), 11);
    // Repair mode creates every table of the shipped plant structure in the still-empty "plant"
    // folder.
    ASSERT_TRUE(VerifyStructure(templates_->path() + "plant", installDir() + "QuendaPlant.ads", true, "Local"));
  }
  static void TearDownTestSuite() {
    delete templates_;
    // Reset so a later suite start builds the templates again instead of reusing a freed folder.
    templates_ = nullptr;
  }

  void SetUp() override {
    const QString file = db::Connection::databaseFileName();
    // Copying the verified database file gives each test fresh empty tables without running the
    // structure check again; plantDir_ is new per test, so the target does not yet exist.
    ASSERT_TRUE(QFile::copy(templates_->path() + "plant/" + file, plantDir_.file(file)));
    home.setPath(templates_->path() + "home/");
    home.connectDatabase();
    plant.setPath(plantDir_.path());
    plant.connectDatabase();

    // The rows below are seeded inside this transaction and written at the commit.
    db::Transaction seeding(plant); // one write to disk instead of one per row
    component("C1", "P", "P-101", 0);
    component("C2", "V", "V-201", 0);
    component("C3", "P", "P-999", 1); // removed from service
    component("C4", "P", "P-050", 0);
    exam("E1", "C1", "D1", 1, 1, 0);
    exam("E2", "C1", "D2", 2, 2, 0); // pass/fail
    exam("E3", "C2", "D1", 1, 1, 1); // archived
    exam("E4", "C3", "D1", 1, 1, 0);
    exam("E5", "C2", "D3", 1, 2, 0);
    test("H1", "E1", "2024-01-01", 10);
    test("H2", "E1", "2024-02-01", 11);
    test("H3", "E1", "2024-03-01", 12);
    test("H4", "E1", "2024-03-01", 12.5); // same day, recorded later
    test("H9", "E5", "2024-01-15", 3);
    insert("SURVEILLANCE", {{"SURV_ID", "S1"}, {"Procedure", "OP-1"}, {"Name", "Pumps"}});
    insert("SURVEILLANCE", {{"SURV_ID", "S2"}, {"Procedure", "OP-2"}, {"Name", "Pass/fail only"}});
    step("S1", "1", 2, "E1");
    step("S1", "2", 1, "E3");
    step("S1", "3", 3, QVariant());
    step("S1", "4", 4, "E2");
    step("S2", "1", 1, "E2");
    seeding.commit();
  }

  // Builds a parameterized INSERT; names, placeholders and values are filled in one pass over the
  // map, so they stay aligned. Column names are quoted, but the table name is put into the SQL as
  // given.
  void insert(const QString &table, const QVariantMap &values) {
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      names << db::quoteIdentifier(it.key());
      marks << "?";
      params << it.value();
    }
    plant.exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(","), marks.join(",")), params);
  }
  // removed 1 marks a component out of service; every component gets the system "SYS".
  void component(const char *id, const char *type, const char *number, int removed) {
    insert("COMPONENTS", {{"COMP_ID", id}, {"RECORD_TYPE", type}, {"Component_Number", number},
                          {"Removed", removed}, {"System", "SYS"}});
  }
  // EXAM_CODE is the id plus "-CODE", so "E1" gives "E1-CODE". Every exam gets status "A", UR on
  // with limit 20, LA on with limit 5, and reference value 10, which the sheet test expects
  // copied.
  void exam(const char *id, const char *comp, const char *def, int testType, int seq, int archived) {
    insert("EXAMS", {{"EXAM_ID", id}, {"COMP_ID", comp}, {"EXAMDEF_ID", def}, {"EXAM_CODE", QString(id) + "-CODE"},
                     {"Test_Type", testType}, {"SeqNo", seq}, {"Archived", archived}, {"Status", "A"},
                     {"UR_Flag", 1}, {"UR_Limit", 20}, {"UA_Flag", 0}, {"LA_Flag", 1}, {"LA_Limit", 5},
                     {"LR_Flag", 0}, {"Reference_Date", "2023-12-01"}, {"Reference_Value", 10}});
  }
  // Every test row carries the limits 20, 15, 5 and 2, which the plot tests expect to find in the
  // plot points.
  void test(const char *id, const char *examId, const char *date, double value) {
    insert("HISTORY", {{"REC_ID", id}, {"EXAM_ID", examId}, {"Test_Date", date}, {"Measured_Value", value},
                       {"UR_Limit", 20}, {"UA_Limit", 15}, {"LA_Limit", 5}, {"LR_Limit", 2}});
  }
  // An invalid QVariant for examId stores a step with no exam.
  void step(const char *surv, const char *number, int seq, const QVariant &examId) {
    insert("SURVEILLANCE_STEPS", {{"SURV_ID", surv}, {"Step_Number", number}, {"SeqNo", seq}, {"EXAM_ID", examId}});
  }

  // A failed load is recorded with the id, and a default StoredScript is returned so the test can
  // go on.
  StoredScript script(const char *id) {
    const auto loaded = loadScript(home, id);
    EXPECT_TRUE(loaded.has_value()) << id;
    return loaded.value_or(StoredScript{});
  }
  // Runs a script the way the data module does: a query with the script's declared
  // parameters, each given its value.
  void run(const StoredScript &s, const QVariantMap &values, db::Connection *on = nullptr) {
    // Runs on the plant database unless another connection is given, as the operations-database
    // revision script needs.
    db::Query query(on ? *on : plant);
    query.setSql(s.sql);
    query.declareParams(s.params);
    for (const db::ParamDecl &p : s.params)
      query.setParam(p.name, values.value(p.name));
    query.execSql();
  }
  // The first column (Rec_No) of a selector script's rows, in order.
  QStringList keys(const char *id, const QVariantMap &values = {}) {
    const StoredScript s = script(id);
    db::Statement query = plant.prepare(s.sql);
    // Each selector script must put the key column Rec_No first, since callers read column 0.
    EXPECT_EQ(query.columnName(0), "Rec_No") << id;
    for (const db::ParamDecl &p : s.params)
      db::bindParam(query, p, values.value(p.name));
    QStringList rows;
    while (query.step())
      rows << query.value(0).toString();
    return rows;
  }
  QList<QVariantList> rows(const QString &sql) {
    QList<QVariantList> out;
    db::Statement query = plant.prepare(sql);
    while (query.step()) {
      QVariantList row;
      for (int c = 0; c < query.columnCount(); ++c)
        row << query.value(c);
      out << row;
    }
    return out;
  }

  // An inline static member, so the suite's single template folder needs no out-of-class
  // definition.
  static inline TestDir *templates_ = nullptr;
  TestDir plantDir_;
  db::Connection home;
  db::Connection plant;
};

} // namespace

TEST_F(StoredScripts, ScriptTableHoldsEveryScriptWithItsParameters) {
  struct Case {
    const char *id;
    QList<db::ParamDecl> params;
  } cases[] = {
      {"tsAppendSurv", {{"pSheetNo", ParamType::Integer}, {"pSurvID", ParamType::Text}}},
      {"rsExamTrend", {{"pTestType", ParamType::Integer}}},
      {"rsSurvTrendNum", {}},
      {"rsExamTests", {{"pExamID", ParamType::Text}}},
      {"rsCompNExams", {{"pCompID", ParamType::Text}}},
      {"rsBatchAddExam", {{"pRecordType", ParamType::Text}, {"pExamDefID", ParamType::Text}}},
      {"rsSurvStep", {}},
      {"trAppendExamLN", {{"pSessionID1", ParamType::Integer}, {"pPlotNo1", ParamType::Integer},
                          {"pExamID", ParamType::Text}, {"pSessionID2", ParamType::Integer},
                          {"pPlotNo2", ParamType::Integer}, {"pExamID2", ParamType::Text},
                          {"pSessionID3", ParamType::Integer}, {"pSurvID", ParamType::Text}}},
      {"trAppendExam", {{"pSessionID1", ParamType::Integer}, {"pPlotNo1", ParamType::Integer},
                        {"pExamID", ParamType::Text}, {"pSessionID2", ParamType::Integer},
                        {"pPlotNo2", ParamType::Integer}, {"pSessionID3", ParamType::Integer},
                        {"pSessionID4", ParamType::Integer}, {"pSurvID", ParamType::Text}}},
      {"dbCommonUD1", {}},
      {"dbPlantUD1", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(script(c.id).params, c.params) << c.id;
  // No second plant revision script exists, so loading it gives an empty result.
  EXPECT_FALSE(loadScript(home, "dbPlantUD2"));
  // The lowercase id still finds the script; its single "%" is where the number of tests goes,
  // filled in by PlotOfTheLastTests.
  EXPECT_EQ(script("trappendexamln").sql.count("%"), 1); // one place for the number of tests
}

TEST_F(StoredScripts, SheetLinesFollowTheStepsOfTheSurveillance) {
  // S1's steps have SeqNo 2, 1, 3 and 4. The step with SeqNo 1 points at the archived exam E3 and
  // is dropped, so sheet 7 gets three lines.
  run(script("tsAppendSurv"), {{"pSheetNo", 7}, {"pSurvID", "S1"}});
  const auto lines = rows(
      "SELECT SheetNo, SURV_ID, SeqNo, Step_Number, EXAM_ID, COMP_ID, EXAMDEF_ID, Test_Type, UR_Flag, "
      "UR_Limit, LA_Limit, Current_Status, Reference_Value, LastTest_Date, LastTest_Value, Test_MV, "
      "New_Status FROM TESTSHEET_DATA ORDER BY SeqNo");
  ASSERT_EQ(lines.size(), 3); // the archived exam's step is left out
  // The line copies E1's component, definition, flags, limits, status and reference value. Of E1's
  // two tests on its latest day, H4 (12.5) is taken as the last one. Test_MV and New_Status start
  // empty.
  EXPECT_EQ(lines[0], QVariantList({7, "S1", 2, "1", "E1", "C1", "D1", 1, 1, 20, 5, "A", 10,
                                    "2024-03-01", 12.5, QVariant(), QVariant()}));
  EXPECT_EQ(lines[1].mid(2, 4), QVariantList({3, "3", QVariant(), QVariant()})); // step without exam
  EXPECT_EQ(lines[2].mid(2, 4), QVariantList({4, "4", "E2", "C1"}));
  // E2 has no history, so its last test date and value are null.
  EXPECT_EQ(lines[2].mid(13, 2), QVariantList({QVariant(), QVariant()})); // never tested
}

TEST_F(StoredScripts, SelectorListsWithTheirKeysInOrder) {
  // Newest first; H4 comes before H3 though both fall on the same day.
  EXPECT_EQ(keys("rsExamTests", {{"pExamID", "E1"}}), QStringList({"H4", "H3", "H2", "H1"}));
  // Of the type 1 exams, E3 is archived and E4 sits on the removed component C3, so only E1 and E5
  // remain.
  EXPECT_EQ(keys("rsExamTrend", {{"pTestType", 1}}), QStringList({"E1", "E5"}));
  // C1 also has E2, its type 2 pass/fail exam, which is not listed.
  EXPECT_EQ(keys("rsCompNExams", {{"pCompID", "C1"}}), QStringList{"E1"});
  // The keys are component numbers. Of the "P" components, P-101 already has an exam on D1 and
  // P-999 is removed, which leaves P-050.
  EXPECT_EQ(keys("rsBatchAddExam", {{"pRecordType", "P"}, {"pExamDefID", "D1"}}), QStringList{"P-050"});
  // No component has an exam on D9, so both "P" components in service are listed in number order.
  EXPECT_EQ(keys("rsBatchAddExam", {{"pRecordType", "P"}, {"pExamDefID", "D9"}}),
            QStringList({"P-050", "P-101"}));
  // E3 (archived) and E4 (on a removed component) are left out.
  EXPECT_EQ(keys("rsSurvStep"), QStringList({"E1", "E2", "E5"}));
  // S2, whose only step is the pass/fail exam E2, is left out.
  EXPECT_EQ(keys("rsSurvTrendNum"), QStringList{"S1"});
}

// Each selector's key is what its caller looks up: the component table finds the batch keys
// under its default order, a step takes an exam key, the plot appends a test key.
TEST_F(StoredScripts, SelectorKeysAreWhatTheirCallersLookUp) {
  db::Table components(plant, "COMPONENTS");
  // Under ByCompNo, findKey takes a component number, the key rsBatchAddExam returns.
  components.setIndexName("ByCompNo");
  components.open();
  for (const QString &key : keys("rsBatchAddExam", {{"pRecordType", "P"}, {"pExamDefID", "D9"}})) {
    ASSERT_TRUE(components.findKey({key})) << key.toStdString();
    EXPECT_EQ(components.fieldByName("RECORD_TYPE").asString(), "P");
  }
  // Binds the key to the single placeholder and reports whether any row came back.
  const auto found = [&](const char *sql, const QString &key) {
    db::Statement query = plant.prepare(sql);
    query.bind(1, key);
    return query.step();
  };
  for (const QString &key : keys("rsSurvStep"))
    EXPECT_TRUE(found("SELECT 1 FROM EXAMS ex JOIN COMPONENTS co ON co.COMP_ID = ex.COMP_ID "
                      "WHERE ex.EXAM_ID = ? AND ex.Archived = 0 AND co.Removed = 0", key)) << key.toStdString();
  for (const QString &key : keys("rsExamTests", {{"pExamID", "E5"}}))
    EXPECT_TRUE(found("SELECT 1 FROM HISTORY WHERE EXAM_ID = 'E5' AND REC_ID = ?", key)) << key.toStdString();
}

TEST_F(StoredScripts, PlotOfTheLastTests) {
  StoredScript s = script("trAppendExamLN");
  // "%d" becomes 2, so the plot takes E1's last two tests.
  s.sql.replace("%d", "2");
  // A plot of session 5 must come through both runs unchanged.
  insert("T_PLOTS", {{"SessionID", 5}, {"PlotNo", 1}, {"EXAM_ID", "E5"}}); // another workstation's plot
  const QVariantMap common = {{"pSessionID1", 77}, {"pSessionID2", 77}, {"pSessionID3", 77},
                              {"pExamID", "E1"}, {"pExamID2", "E1"}};
  QVariantMap first = common;
  first.insert({{"pPlotNo1", 1}, {"pPlotNo2", 1}, {"pSurvID", "S1"}});
  run(s, first);
  QVariantMap second = common;
  // An empty surveillance id gives a plot row with a null SURV_ID, as the second plot row below
  // shows.
  second.insert({{"pPlotNo1", 2}, {"pPlotNo2", 2}, {"pSurvID", ""}});
  run(s, second);

  // COMP_ID and EXAMDEF_ID are filled in from exam E1.
  EXPECT_EQ(rows("SELECT SessionID, PlotNo, EXAM_ID, COMP_ID, EXAMDEF_ID, SURV_ID FROM T_PLOTS ORDER BY SessionID, PlotNo"),
            QList<QVariantList>({{5, 1, "E5", QVariant(), QVariant(), QVariant()},
                                 {77, 1, "E1", "C1", "D1", "S1"},
                                 {77, 2, "E1", "C1", "D1", QVariant()}}));
  // Of E1's tests, the last two are H3 (12) and H4 (12.5), numbered 1 and 2 from the older one,
  // with the limits copied from each test.
  EXPECT_EQ(rows("SELECT SessionID, PlotNo, SeqNo, Test_Date, Measured_Value, UR_Limit, UA_Limit, LA_Limit, LR_Limit "
                 "FROM T_PLOTPOINTS WHERE PlotNo = 1 ORDER BY SeqNo"),
            QList<QVariantList>({{77, 1, 1, "2024-03-01", 12, 20, 15, 5, 2},
                                 {77, 1, 2, "2024-03-01", 12.5, 20, 15, 5, 2}}));
}

TEST_F(StoredScripts, PlotOfThePickedTests) {
  insert("T_RECORDLIST", {{"SessionID", 77}, {"Rec_No", "H3"}});
  insert("T_RECORDLIST", {{"SessionID", 77}, {"Rec_No", "H1"}});
  // H9 belongs to E5, so the plot of E1 leaves it out.
  insert("T_RECORDLIST", {{"SessionID", 77}, {"Rec_No", "H9"}}); // a test of another exam
  insert("T_RECORDLIST", {{"SessionID", 78}, {"Rec_No", "H2"}}); // another workstation's pick
  run(script("trAppendExam"), {{"pSessionID1", 77}, {"pSessionID2", 77}, {"pSessionID3", 77},
                               {"pSessionID4", 77}, {"pPlotNo1", 3}, {"pPlotNo2", 3},
                               {"pExamID", "E1"}, {"pSurvID", ""}});
  EXPECT_EQ(rows("SELECT SessionID, PlotNo, EXAM_ID, SURV_ID FROM T_PLOTS"),
            QList<QVariantList>({{77, 3, "E1", QVariant()}}));
  // Only H1 (10) and H3 (12) of session 77 remain, numbered 1 and 2 by date from the oldest.
  EXPECT_EQ(rows("SELECT SeqNo, Test_Date, Measured_Value FROM T_PLOTPOINTS ORDER BY SeqNo"),
            QList<QVariantList>({{1, "2024-01-01", 10}, {2, "2024-03-01", 12}}));
}

TEST_F(StoredScripts, RevisionScriptsFillEmptyFlags) {
  // No Removed value is given, so the flag starts empty.
  insert("COMPONENTS", {{"COMP_ID", "C8"}, {"Component_Number", "P-8"}});
  insert("TESTSHEET", {{"SURV_ID", "S1"}});
  run(script("dbPlantUD1"), {});
  // The second run finds no empty flags left and changes nothing.
  run(script("dbPlantUD1"), {}); // a second run changes nothing
  EXPECT_EQ(rows("SELECT Removed FROM COMPONENTS WHERE COMP_ID = 'C8'"), QList<QVariantList>({{0}}));
  EXPECT_EQ(rows("SELECT Logged FROM TESTSHEET"), QList<QVariantList>({{0}}));

  TestDir ops;
  // The operations database is built in its own folder for the common revision script.
  ASSERT_TRUE(VerifyStructure(ops.path(), installDir() + "Quenda.ads", true, "Local"));
  db::Connection opsDb;
  opsDb.setPath(ops.path());
  opsDb.connectDatabase();
  opsDb.exec("INSERT INTO QUENDAPS (USERNAME) VALUES ('ANN')");
  // dbCommonUD1 sets the empty ADMIN flag of the user row to 0.
  run(script("dbCommonUD1"), {}, &opsDb);
  db::Statement admin = opsDb.prepare("SELECT ADMIN FROM QUENDAPS");
  ASSERT_TRUE(admin.step());
  EXPECT_EQ(admin.value(0), QVariant(0));
}

TEST(ScriptSource, HeaderAndErrors) {
  // The id is the file name, upper-cased and without ".sql". A "name:" line gives the name and
  // each "param:" line is added to paramList, joined by newlines. Other header comments are
  // dropped, while a comment inside the SQL body is kept and the trailing newline is trimmed.
  const ScriptSource s = parseScriptSource(
      "rsDemo.sql", "-- name: Demo\n-- param: pA=S\n-- a note\n-- param: pB=d\n\nSELECT 1 -- kept\n");
  EXPECT_EQ(s.id, "RSDEMO");
  EXPECT_EQ(s.name, "Demo");
  EXPECT_EQ(s.sql, "SELECT 1 -- kept");
  EXPECT_EQ(s.paramList, "pA=S\npB=d");
  // It throws on the unknown parameter type letter X, on a header with no SQL after it, and on an
  // id that is too long.
  EXPECT_THROW(parseScriptSource("x.sql", "-- param: pB=X\nSELECT 1"), StorageError);
  EXPECT_THROW(parseScriptSource("x.sql", "-- only a header\n"), StorageError);
  EXPECT_THROW(parseScriptSource("aVeryLongScriptId.sql", "SELECT 1"), StorageError);
}
