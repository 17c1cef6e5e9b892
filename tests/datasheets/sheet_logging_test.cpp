/*
 * Tests logging a sheet into the plant's history. Answered rows become HISTORY tests with their
 * status, trend days and percentage change, unanswered rows are deleted, the exams take the new
 * test, and the sheet is marked logged by its user. Further cases cover a back-dated test, a plant
 * database without the recorder fields, a removed component, rows held by another connection, two
 * workstations logging at once, a process killed half-way, and agreement with the data module's
 * own insert and recalculation. withSheet builds a five-step sheet, and OtherWorkstation or the
 * sheet_log_child process plays the other workstation.
 */
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/audit_chain.h"
#include "db/db_error.h"
#include "db/record_locks.h"
#include "db/table.h"
#include "sheet_fixture.h"
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

using namespace quenda;

namespace {

// A five-step sheet: E1 rises 10, 11 before (trend days once the third test comes), E2 is a
// pass/fail exam, E3 had a test of 0, E4 has none, E5 belongs to a component removed from
// service.
class SheetLog : public SheetFixture {
protected:
  // The sheet is dated day 40200, and its number is kept for the SQL checks.
  TdmOps &withSheet() {
    TdmOps &dm = openPlant();
    component(dm, "C1", "P-101");
    component(dm, "C2", "P-102");
    component(dm, "C9", "P-999", true);
    exam(dm, "E1", "C1");
    exam(dm, "E2", "C1", 2, 2);
    exam(dm, "E3", "C2");
    exam(dm, "E4", "C2", 1, 2);
    exam(dm, "E5", "C9");
    test(dm, "E1", "C1", 40000, 10);
    test(dm, "E1", "C1", 40100, 11);
    test(dm, "E3", "C2", 40100, 0);
    surveillance(dm, "S1", "OP-1", {"E1", "E2", "E3", "E4", "E5"});
    dm.NewTestSheet("S1", "Quarterly run", day(40200));
    sheetNo = dm.tblTestSheet.fieldByName("SheetNo").asInteger();
    return dm;
  }

  // Steps are 1-based. Moving step − 1 rows from the first relies on the rows being in step order.
  void answer(TdmOps &dm, int step, const QString &typed) {
    dm.tblTestSheetData.first();
    dm.tblTestSheetData.moveBy(step - 1);
    enter(dm, typed);
  }

  int historyRows(TdmOps &dm) { return column(dm, "SELECT COUNT(*) FROM HISTORY").value(0).toInt(); }

  // One value is read per comma-separated field name. No matching row gives an empty list.
  QStringList sheetRow(TdmOps &dm, const QString &examId, const QString &fields) {
    quenda::db::Statement s = dm.adcPlant.prepare(
        QString("SELECT %1 FROM TESTSHEET_DATA WHERE SheetNo = ? AND EXAM_ID = ?").arg(fields));
    s.bindAll({sheetNo, examId});
    QStringList values;
    if (s.step())
      for (int i = 0; i < fields.count(',') + 1; ++i) values << s.value(i).toString();
    return values;
  }

  int sheetNo = 0;
};

} // namespace

// Only E1 (12) and E3 (10) are answered. E2, E4 and E5 stay blank.
TEST_F(SheetLog, AnsweredRowsBecomeHistoryWithTheirEvaluation) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  answer(dm, 3, "10");
  ASSERT_TRUE(dm.LogTestSheet());

  EXPECT_EQ(column(dm, "SELECT EXAM_ID || ' ' || Measured_Value || ' ' || Procedure || ' ' || Procedure_Revision "
                       "|| ' ' || Status || ' ' || Notes FROM HISTORY WHERE Test_Date = ? ORDER BY EXAM_ID",
                   {day(40200).toString(Qt::ISODate)}),
            QStringList({"E1 12 OP-1 3 N Quarterly run", "E3 10 OP-1 3 N Quarterly run"}));
  // The unanswered steps are gone, the sheet is logged and leaves the open view.
  EXPECT_EQ(column(dm, "SELECT EXAM_ID FROM TESTSHEET_DATA WHERE SheetNo = ? ORDER BY SeqNo", {sheetNo}),
            QStringList({"E1", "E3"}));
  // JSMITH is the user the fixture's module runs as. LoggedOn is compared only by its UTC date.
  EXPECT_EQ(column(dm, "SELECT Logged || ' ' || LoggedBy || ' ' || LoggedOn FROM TestSheet WHERE SheetNo = ?",
                   {sheetNo}),
            QStringList{"1 JSMITH " + QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)});
  EXPECT_TRUE(dm.TestSheetIsEmpty());
  // Each test names who recorded it, when, and the sheet it came from.
  EXPECT_EQ(column(dm, "SELECT Recorded_By || ' ' || Recorded_Sheet || ' ' || (Recorded_On IS NOT NULL) FROM HISTORY "
                       "WHERE Test_Date = ? ORDER BY EXAM_ID",
                   {day(40200).toString(Qt::ISODate)}),
            QStringList({QString("JSMITH %1 1").arg(sheetNo), QString("JSMITH %1 1").arg(sheetNo)}));

  // E1: previous test 11, the trend of 10, 11, 12 over 100-day steps reaches UA 13.5 in 150
  // and UR 15 in 300 days; 11 -> 12 is 9 %.
  EXPECT_EQ(sheetRow(dm, "E1", "LastTest_Date, LastTest_Value, AlertDays, ReqActionDays, Percentage_Change, "
                               "New_Status, Current_Status, UA_Limit, Reference_Value"),
            QStringList({day(40100).toString(Qt::ISODate), "11", "150", "300", "9", "N", "N", "13.5", "10"}));
  // E3: one earlier test gives no trend days, and a previous 0 no percentage.
  EXPECT_EQ(sheetRow(dm, "E3", "LastTest_Value, AlertDays, ReqActionDays, Percentage_Change"),
            QStringList({"0", "", "", ""}));
  // The exams took the new test.
  EXPECT_EQ(column(dm, "SELECT LastTest_Date FROM EXAMS WHERE EXAM_ID = 'E1'"),
            QStringList{day(40200).toString(Qt::ISODate)});
}

// JSMITH logs E1 = 12 on day 40200. Then OTHER logs 11.5 dated 40150 on another connection.
TEST_F(SheetLog, ABackDatedTestLeavesTheRecorderOfLaterTests) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  ASSERT_TRUE(dm.LogTestSheet());
  const QStringList recorded = column(dm, "SELECT Recorded_By || ' ' || Recorded_On || ' ' || Recorded_Sheet "
                                          "FROM HISTORY WHERE EXAM_ID = 'E1' ORDER BY Test_Date");

  // Another user logs a sheet dated before it: the walk rewrites the later test.
  dm.NewTestSheet("S1", "Missed run", day(40150));
  const int backDated = dm.tblTestSheet.fieldByName("SheetNo").asInteger();
  answer(dm, 1, "11.5");
  dm.tblTestSheet.refresh();
  OtherWorkstation other(dm.adcPlant.path());
  EXPECT_EQ(other.log(backDated), SheetLogResult::Logged);

  EXPECT_EQ(column(dm, "SELECT ModifiedBy FROM HISTORY WHERE EXAM_ID = 'E1' AND Test_Date = ?",
                   {day(40200).toString(Qt::ISODate)}),
            QStringList{"OTHER"});
  // Ordered by date, E1's tests are 40000, 40100, 40150 and 40200, so the back-dated test lands at
  // index 2. The others keep the recorder values they had before, even though the 40200 test was
  // rewritten.
  QStringList expected = recorded;
  expected.insert(2, column(dm, "SELECT Recorded_By || ' ' || Recorded_On || ' ' || Recorded_Sheet FROM HISTORY "
                                "WHERE EXAM_ID = 'E1' AND Test_Date = ?",
                            {day(40150).toString(Qt::ISODate)})
                         .value(0));
  EXPECT_EQ(column(dm, "SELECT Recorded_By || ' ' || Recorded_On || ' ' || Recorded_Sheet "
                       "FROM HISTORY WHERE EXAM_ID = 'E1' ORDER BY Test_Date"),
            expected);
  // The inserted test names OTHER as recorder and the back-dated sheet as its source.
  EXPECT_TRUE(expected[2].startsWith("OTHER ") && expected[2].endsWith(QString(" %1").arg(backDated))) << expected[2].toStdString();
  EXPECT_EQ(column(dm, "SELECT LoggedBy FROM TestSheet WHERE SheetNo = ?", {backDated}), QStringList{"OTHER"});
}

// A plant database made before tests and sheets named their recorder gains the fields empty
// when it is opened, and its tests keep what they had.
TEST_F(SheetLog, AnOlderPlantDatabaseGainsTheRecorderFieldsEmpty) {
  QFile file(home + "QuendaPlant.ads");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray current = file.readAll();
  file.close();
  QByteArray older = current;
  // Each line must be present exactly, CRLF included. Otherwise the replace would change nothing
  // and the test would check a current schema.
  for (const QByteArray line : {"FIELD Recorded_By|CHARACTER|25|0;\r\n", "FIELD Recorded_On|TIMESTAMP|8|0;\r\n",
                                "FIELD Recorded_Sheet|INTEGER|4|0;\r\n", "FIELD LoggedBy|CHARACTER|25|0;\r\n"}) {
    ASSERT_TRUE(older.contains(line)) << line.toStdString();
    older.replace(line, "");
  }
  const auto write = [&file](const QByteArray &text) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
  };
  write(older);
  TdmOps &dm = withSheet();
  // Under the reduced schema the column does not exist, so selecting it fails.
  EXPECT_THROW(column(dm, "SELECT Recorded_By FROM HISTORY"), db::DbError);

  write(current);
  dm.OpenPlantDatabase();
  ASSERT_TRUE(dm.adcPlant.isConnected());
  // Reopening with the full schema adds the columns empty. The rows in date order, then exam, are
  // E1 10, E1 11 and E3 0, each with three nulls shown as '-'.
  EXPECT_EQ(column(dm, "SELECT IFNULL(Recorded_By, '-') || IFNULL(Recorded_On, '-') || IFNULL(Recorded_Sheet, '-') || "
                       "Measured_Value FROM HISTORY ORDER BY Test_Date, EXAM_ID"),
            QStringList({"---10", "---11", "---0"}));
  EXPECT_EQ(column(dm, "SELECT IFNULL(LoggedBy, '-') FROM TestSheet"), QStringList{"-"});
}

TEST_F(SheetLog, RowOfRemovedComponentIsSkippedAndStays) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  // E5 belongs to the removed component C9, so its answer of 7 must not reach the history.
  answer(dm, 5, "7");
  ASSERT_TRUE(dm.LogTestSheet());
  EXPECT_EQ(column(dm, "SELECT EXAM_ID FROM HISTORY WHERE Test_Date = ?", {day(40200).toString(Qt::ISODate)}), QStringList{"E1"});
  EXPECT_EQ(column(dm, "SELECT EXAM_ID FROM TESTSHEET_DATA WHERE SheetNo = ? ORDER BY SeqNo", {sheetNo}),
            QStringList({"E1", "E5"}));
  EXPECT_EQ(column(dm, "SELECT Logged FROM TestSheet WHERE SheetNo = ?", {sheetNo}), QStringList{"1"});
  // The component view and position the user had are back.
  EXPECT_EQ(dm.ComponentsView, cvPump);
}

TEST_F(SheetLog, RowHeldElsewhereLeavesEverythingAsItWas) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  answer(dm, 3, "10");
  const int before = historyRows(dm);

  // Another workstation is typing into a step: one logging would change (E3, answered) or
  // one it would delete (E4, unanswered).
  db::Connection other;
  other.setPath(dm.adcPlant.path());
  other.connectDatabase();
  db::Table rows(other, "TESTSHEET_DATA.ADT");
  rows.open();
  // E3 is answered and would be updated, and E4 is unanswered and would be deleted. Holding either
  // one must block the whole logging.
  for (const QString held : {"E3", "E4"}) {
    SCOPED_TRACE(held.toStdString());
    prompter.clear();
    ASSERT_TRUE(rows.locate("EXAM_ID", held));
    // edit() on the other connection holds the row until post() below.
    rows.edit();
    EXPECT_FALSE(dm.LogTestSheet());
    EXPECT_TRUE(prompter.texts().contains("Record is locked by another user. Try again later."));
    EXPECT_EQ(historyRows(dm), before);
    EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM TESTSHEET_DATA WHERE SheetNo = ?", {sheetNo}), QStringList{"5"});
    EXPECT_EQ(column(dm, "SELECT Logged FROM TestSheet WHERE SheetNo = ?", {sheetNo}), QStringList{"0"});
    EXPECT_EQ(column(dm, "SELECT LastTest_Date FROM EXAMS WHERE EXAM_ID = 'E1'"), QStringList{QString()});
    // A refused logging must not leave the sheet in edit.
    EXPECT_FALSE(dm.tblTestSheet.isEditing());
    // Nor can the sheet be erased from under it.
    dm.EraseTestSheet();
    EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM TESTSHEET_DATA WHERE SheetNo = ?", {sheetNo}), QStringList{"5"});
    // The typing goes in.
    rows.fieldByName("Remarks").setValue("typed on the other workstation");
    rows.post();
  }

  // Once it is let go, the sheet logs.
  EXPECT_TRUE(dm.LogTestSheet());
  EXPECT_EQ(historyRows(dm), before + 2);
}

TEST_F(SheetLog, TwoWorkstationsLoggingOneSheetLogItOnce) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  answer(dm, 3, "10");
  const int before = historyRows(dm);

  // The second workstation's view of the same sheet.
  OtherWorkstation other(dm.adcPlant.path());
  ASSERT_TRUE(other.sheets.locate("SheetNo", sheetNo));
  const quenda::SheetLogging second = other.logging();

  // The second one tries while the first is half-way through its rows: right after the first
  // test went into the history.
  struct Attempt {
    // The result stays empty until the first HISTORY insert, so the second attempt runs exactly
    // once.
    const quenda::SheetLogging &logging;
    std::optional<SheetLogResult> result;
  } attempt{second, std::nullopt};
  sqlite3_update_hook(
      dm.adcPlant.handle(),
      [](void *data, int operation, const char *, const char *table, sqlite3_int64) {
        auto &a = *static_cast<Attempt *>(data);
        // The hook runs inside the first logging, after its first HISTORY insert, so the second
        // workstation tries while the first still holds the sheet.
        if (operation == SQLITE_INSERT && QString(table) == "HISTORY" && !a.result) a.result = LogTestSheet(a.logging);
      },
      &attempt);
  EXPECT_TRUE(dm.LogTestSheet());
  // The hook is removed before attempt, a local, goes out of scope, so later inserts cannot call
  // into it.
  sqlite3_update_hook(dm.adcPlant.handle(), nullptr, nullptr);
  EXPECT_EQ(attempt.result, SheetLogResult::Locked);
  EXPECT_TRUE(prompter.texts().contains("Record is locked by another user. Try again later."));

  // Afterwards the second one finds it logged.
  other.sheets.refresh();
  EXPECT_EQ(LogTestSheet(second), SheetLogResult::AlreadyLogged);
  EXPECT_EQ(historyRows(dm), before + 2);
  // Each exam has exactly one test on the sheet's date, so neither workstation logged it twice.
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM HISTORY WHERE Test_Date = ? GROUP BY EXAM_ID", {day(40200).toString(Qt::ISODate)}),
            QStringList({"1", "1"}));
}

TEST_F(SheetLog, KilledWhileLoggingLeavesNothing) {
  TdmOps &dm = withSheet();
  answer(dm, 1, "12");
  answer(dm, 3, "10");
  const int before = historyRows(dm);
  const QStringList trailBefore = column(dm, "SELECT COUNT(*) FROM AUDIT_TRAIL");
  const QString plantPath = dm.adcPlant.path();

  QProcess child;
  // The child gets the plant path and sheet number and logs the sheet on its own connection.
  child.start(QStringLiteral(QUENDA_TEST_BINARY_DIR "/tests/sheet_log_child"), {plantPath, QString::number(sheetNo)});
  ASSERT_TRUE(child.waitForStarted());
  // It says "ready" with two tests in the history, not yet committed.
  ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
  EXPECT_EQ(child.readLine().trimmed(), "ready");
  child.kill();
  child.waitForFinished();

  // The table is reread so the module sees the plant as the killed process left it.
  dm.tblTestSheet.refresh();
  EXPECT_EQ(historyRows(dm), before);
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM AUDIT_TRAIL"), trailBefore);  // the tests' audit rows went with them
  EXPECT_EQ(column(dm, "SELECT Logged FROM TestSheet WHERE SheetNo = ?", {sheetNo}), QStringList{"0"});
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM TESTSHEET_DATA WHERE SheetNo = ?", {sheetNo}), QStringList{"5"});
  // And the sheet logs as if nothing had happened.
  EXPECT_TRUE(dm.LogTestSheet());
  EXPECT_EQ(historyRows(dm), before + 2);
  // Each HISTORY insert in the audit trail for this sheet must match a history row recorded from
  // it, in insertion order, by component number and REC_ID.
  EXPECT_EQ(column(dm, "SELECT Component_Number || ' ' || Record_Key FROM AUDIT_TRAIL WHERE TableName = 'HISTORY' "
                       "AND Operation = 'insert' AND SheetNo = ? ORDER BY AuditNo",
                   {sheetNo}),
            column(dm, "SELECT c.Component_Number || ' ' || h.REC_ID FROM HISTORY h JOIN COMPONENTS c ON "
                       "c.COMP_ID = h.COMP_ID WHERE h.Recorded_Sheet = ? ORDER BY h.__rid",
                   {sheetNo}));
  // Only one Logged and one LoggedBy audit entry exist, both from this logging, so nothing is left
  // from the killed child.
  EXPECT_EQ(column(dm, "SELECT Field_Name || ' ' || New_Value FROM AUDIT_TRAIL WHERE TableName = 'TESTSHEET' "
                       "AND Field_Name IN ('Logged', 'LoggedBy') ORDER BY AuditNo"),
            QStringList({"Logged 1", "LoggedBy JSMITH"}));
  EXPECT_TRUE(db::checkAuditChain(dm.adcPlant)->intact());
}

// Logging writes with statements what inserting a test through the data module and
// recalculating its exam from it would store: each case is logged both ways, on two exams set
// up alike, and every stored status, limit and exam field must agree.
TEST_F(SheetLog, LoggingAgreesWithTheDataModulesRecalculation) {
  // A history row given as a day offset from 40000, its value, and whether it is a reference test.
  struct Earlier {
    int day;
    double value;
    bool baseline;
  };
  // The test type and reference type set on both exams, the earlier history, and the test being
  // logged.
  struct Case {
    const char *name;
    int testType, referenceType;
    QList<Earlier> earlier;
    Earlier logged;
  } cases[] = {
      {"latest, constant", 1, 1, {{100, 10, false}, {200, 11, false}, {300, 12, false}}, {400, 14, false}},
      {"back-dated, constant", 1, 1, {{100, 10, false}, {200, 11, false}, {300, 12, false}}, {250, 16, false}},
      {"back-dated, baseline further back",
       1, 2, {{100, 10, false}, {200, 12, true}, {300, 11, false}, {400, 13, false}, {500, 15, false}}, {450, 14, false}},
      {"back-dated, no baseline",
       1, 2, {{100, 10, false}, {200, 12, false}, {300, 11, false}, {400, 13, false}, {500, 15, false}}, {450, 9, false}},
      {"latest baseline test", 1, 2, {{100, 10, false}, {200, 14, false}}, {300, 12, true}},
      {"back-dated, floating", 1, 3, {{100, 10, false}, {200, 11, false}, {300, 13, false}}, {150, 12, false}},
      {"back-dated, pass/fail", 2, 1, {{100, 1, false}, {200, 0, false}, {300, 1, false}}, {150, 0, false}},
      {"first test", 1, 2, {}, {100, 4, false}},
      {"same day as the latest", 1, 3, {{100, 10, false}, {200, 11, false}, {300, 12, false}}, {300, 14, false}},
      {"before every test", 1, 3, {{200, 10, false}, {300, 11, false}, {400, 13, false}}, {100, 9, false}},
  };
  TdmOps &dm = openPlant();
  QStringList steps;
  int n = 0;
  for (const Case &c : cases) {
    ++n;
    // Two alike exams per case: EA/CA is logged through the sheet and EB/CB through the data
    // module.
    for (const QString side : {"A", "B"}) {
      const QString comp = QString("C%1%2").arg(side).arg(n), exam = QString("E%1%2").arg(side).arg(n);
      component(dm, comp, "P-" + comp);
      this->exam(dm, exam, comp, c.testType);
      dm.adcPlant.exec("UPDATE EXAMS SET Reference_Type = ? WHERE EXAM_ID = ?", {c.referenceType, exam});
      for (const Earlier &e : c.earlier)
        insert(dm.adcPlant, "HISTORY", {{"REC_ID", QString("%1-%2").arg(exam).arg(e.day)}, {"EXAM_ID", exam},
                                        {"COMP_ID", comp}, {"Test_Date", day(40000 + e.day)},
                                        {"Measured_Value", e.value}, {"Test_Type", c.testType},
                                        {"Reference_Test", e.baseline}, {"Status", "N"}});
    }
    // Only side A exams become steps, so row n of the sheet belongs to case n.
    steps << QString("EA%1").arg(n);
  }
  surveillance(dm, "S1", "OP-1", steps);
  // Each row's date is then overwritten with its case's own day.
  dm.NewTestSheet("S1", "Differential run", day(40000));
  sheetNo = dm.tblTestSheet.fieldByName("SheetNo").asInteger();

  // Side A through the sheet, side B through the data module's own insert and recalculation.
  n = 0;
  for (const Case &c : cases) {
    ++n;
    answer(dm, n, QString::number(c.logged.value));
    dm.tblTestSheetData.edit();
    dm.tblTestSheetData.fieldByName("Test_Date").setValue(day(40000 + c.logged.day));
    dm.tblTestSheetData.fieldByName("IsReferenceTest").setValue(c.logged.baseline);
    dm.tblTestSheetData.post();

    // Showing every component lets the locate find CB components whatever view was set before.
    dm.SetComponentsView(cvAll);
    ASSERT_TRUE(dm.tblComponents.locate("COMP_ID", QString("CB%1").arg(n)));
    ASSERT_TRUE(dm.tblExams.locate("EXAM_ID", QString("EB%1").arg(n)));
    dm.InsertHistory();
    dm.tblHistory.fieldByName("Test_Date").setValue(day(40000 + c.logged.day));
    dm.tblHistory.fieldByName("Test_Type").setValue(c.testType);
    dm.tblHistory.fieldByName("Measured_Value").setValue(c.logged.value);
    dm.tblHistory.fieldByName("Reference_Test").setValue(c.logged.baseline);
    dm.tblHistory.post();
    ASSERT_TRUE(dm.RecalcExamStatus(false));
  }
  // All side A rows are logged in one go, after every side B recalculation.
  ASSERT_TRUE(dm.LogTestSheet());

  n = 0;
  for (const Case &c : cases) {
    ++n;
    // Lists the exam's history rows in date order, then insertion order, followed by one row of
    // the exam's own fields, with nulls shown as '-'.
    const auto stored = [&](const QString &side) {
      const QString exam = QString("E%1%2").arg(side).arg(n);
      QStringList rows = column(dm,
                                "SELECT Test_Date || ' ' || Measured_Value || ' ' || IFNULL(Status, '-') || ' ' || "
                                "IFNULL(UR_Limit, '-') || ' ' || IFNULL(UA_Limit, '-') || ' ' || IFNULL(LA_Limit, '-') "
                                "|| ' ' || IFNULL(LR_Limit, '-') FROM HISTORY WHERE EXAM_ID = ? "
                                "ORDER BY Test_Date, __rid",
                                {exam});
      rows << column(dm,
                     "SELECT Status || ' ' || IFNULL(Reference_Value, '-') || ' ' || IFNULL(Reference_Date, '-') || ' ' "
                     "|| IFNULL(UR_Limit, '-') || ' ' || IFNULL(UA_Limit, '-') || ' ' || IFNULL(LA_Limit, '-') || ' ' "
                     "|| IFNULL(LR_Limit, '-') || ' ' || IFNULL(LastTest_Date, '-') || ' ' || IFNULL(NextTestDue, '-') "
                     "|| ' ' || IFNULL(LastException_Value, '-') || ' ' || IFNULL(LastException_Date, '-') "
                     "FROM EXAMS WHERE EXAM_ID = ?",
                     {exam});
      return rows;
    };
    EXPECT_EQ(stored("A"), stored("B")) << c.name;
    // The earlier tests, plus the logged test, plus the exam row.
    EXPECT_EQ(stored("A").size(), c.earlier.size() + 2) << c.name;
  }
}
