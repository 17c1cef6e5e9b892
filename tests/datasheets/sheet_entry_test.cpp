/*
 * Exercises sheet entry in the data module: creating a sheet from a surveillance's steps, typing
 * results and the status they get, the open and logged views, erasing while another workstation
 * holds the sheet, and refusing to log a sheet with no answers. Each test starts from a fresh
 * plant through SheetFixture and adds the small plan from withPlan before working on tblTestSheet
 * and tblTestSheetData.
 */
#include "datasheets/sheet_logging.h"
#include "db/db_error.h"
#include "db/record_locks.h"
#include "sheet_fixture.h"

using namespace quenda;

namespace {

// The plan has one component and two exams. E1 is numeric, with earlier tests of 10 and 11. E2 is
// pass/fail, at sequence 2. S1 steps through E1 and E2, and S2 through E2 only.
class SheetEntry : public SheetFixture {
protected:
  TdmOps &withPlan() {
    TdmOps &dm = openPlant();
    component(dm, "C1", "P-101");
    exam(dm, "E1", "C1");
    exam(dm, "E2", "C1", 2, 2);
    test(dm, "E1", "C1", 40000, 10);
    test(dm, "E1", "C1", 40100, 11);
    surveillance(dm, "S1", "OP-1", {"E1", "E2"});
    surveillance(dm, "S2", "OP-2", {"E2"});
    return dm;
  }
};

} // namespace

TEST_F(SheetEntry, NewSheetHasOneRowPerStepWithTheExamAndCommonEntries) {
  TdmOps &dm = withPlan();
  int viewChanges = 0;
  // The callback is set before both calls, so the count of 2 covers the switch to logged and the
  // switch back that the new sheet makes.
  dm.TestSheetOnViewChange = [&] { ++viewChanges; };
  dm.SetTestSheetView(tvLogged);
  dm.NewTestSheet("S1", "Pump run", day(40200));

  // A new sheet is open, so the open sheets are shown.
  EXPECT_EQ(dm.TestSheetView, tvOpen);
  EXPECT_EQ(viewChanges, 2);
  EXPECT_FALSE(dm.TestSheetIsEmpty());
  EXPECT_FALSE(dm.tblTestSheet.fieldByName("Logged").asBoolean());
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Procedure").asString(), "OP-1");
  // Procedure and revision are copied from surveillance S1 as the fixture inserted it.
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Revision_Number").asString(), "3");
  EXPECT_EQ(dm.tblTestSheet.fieldByName("Revision_Date").asDate(), QDate(2009, 6, 30));

  db::Table &rows = dm.tblTestSheetData;
  // One row per step of S1, with the cursor on the first.
  ASSERT_EQ(rows.recordCount(), 2);
  EXPECT_EQ(rows.recNo(), 1);
  EXPECT_EQ(rows.fieldByName("Step_Number").asString(), "1");
  EXPECT_EQ(rows.fieldByName("Component_Number").asString(), "P-101");
  EXPECT_EQ(rows.fieldByName("Exam_Name").asString(), "Exam E1");
  EXPECT_EQ(rows.fieldByName("InputPrompt").asString(), "Enter E1");
  EXPECT_EQ(rows.fieldByName("Units").asString(), "psig");
  // The latest earlier test (11 on day 40100) is shown with three decimals. The limits come from
  // the exam.
  EXPECT_EQ(rows.fieldByName("LastTest_MV").asString(), "11.000");
  EXPECT_EQ(rows.fieldByName("UA_Limit").displayText(), "13.500");
  EXPECT_EQ(rows.fieldByName("Test_Date").asDate(), day(40200));
  EXPECT_EQ(rows.fieldByName("Remarks").asString(), "Pump run");
  EXPECT_TRUE(rows.fieldByName("Test_Value").isNull());
  rows.next();
  EXPECT_EQ(rows.fieldByName("EXAM_ID").asString(), "E2");
  EXPECT_EQ(rows.fieldByName("LastTest_MV").asString(), "");  // never tested

  // Rows come only from the steps.
  EXPECT_THROW(rows.append(), db::Abort);

  // Without a date and remarks the rows keep them empty.
  dm.NewTestSheet("S2", QString(), QDate());
  // The new S2 sheet becomes current, so the rows now show its single step.
  ASSERT_EQ(rows.recordCount(), 1);
  EXPECT_TRUE(rows.fieldByName("Test_Date").isNull());
  EXPECT_TRUE(rows.fieldByName("Remarks").isNull());
  // The lambda refers to a local counter, so it must not stay on the module after the test
  // returns.
  dm.TestSheetOnViewChange = nullptr;
}

TEST_F(SheetEntry, TypedResultsGiveValueStatusAndDisplay) {
  TdmOps &dm = withPlan();
  dm.NewTestSheet("S1", QString(), day(40200));
  db::Table &rows = dm.tblTestSheetData;
  // The cases run in order on the same rows. The exam limits are LR 5, LA 8, UA 13.5 and UR 15, so
  // a value on an alert limit gives A, a value on or past a required-action limit gives R, and a
  // value between the alert limits gives N. Fail and unknown pass/fail text both give R.
  struct Case {
    int row;
    const char *typed;
    QVariant value;
    const char *status;
    const char *shown;
  } cases[] = {
      {0, " 12.5 ", 12.5, "N", "12.500"},
      {0, "0", 0.0, "R", "0.000"},      // 0 lies below the lower limits
      {0, "13.5", 13.5, "A", "13.500"}, // on the upper alert limit
      {0, "15", 15.0, "R", "15.000"},
      {0, "8", 8.0, "A", "8.000"},
      {0, "", QVariant(), "N", ""},     // clearing the value
      {1, "p", 1.0, "N", "Pass"},
      {1, "x", 0.0, "R", ""},
      {1, "F", 0.0, "R", "Fail"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    rows.first();
    rows.moveBy(c.row);
    enter(dm, c.typed);
    // Rereading the row checks what was posted, not the edit buffer.
    rows.refresh();
    const db::Field &value = rows.fieldByName("Test_Value");
    EXPECT_EQ(value.isNull() ? QVariant() : QVariant(value.asDecimal().toDouble()), c.value);
    EXPECT_EQ(rows.fieldByName("New_Status").asString(), c.status);
    EXPECT_EQ(dm.TestMVDisplayText(), c.shown);
    // Evaluating the current row again must agree with the status that posting stored.
    EXPECT_EQ(dm.EvaluateStatus(rows, "Test_Value"), c.status);
  }
  // The row was stamped.
  EXPECT_FALSE(rows.fieldByName("ModifiedBy").asString().isEmpty());
}

TEST_F(SheetEntry, FlaggedLimitWithoutValueCountsAsZero) {
  TdmOps &dm = withPlan();
  dm.NewTestSheet("S2", QString(), QDate());
  // The single row becomes numeric with only LA flagged and no LA value. Compared as 0, an entry
  // of 0 sits on the limit and gives A, while 0.001 is above it and gives N.
  dm.adcPlant.exec("UPDATE TESTSHEET_DATA SET Test_Type = 1, UR_Flag = 0, UA_Flag = 0, LA_Flag = 1, "
                   "LA_Limit = NULL, LR_Flag = 0");
  dm.tblTestSheetData.refresh();
  enter(dm, "0");
  EXPECT_EQ(dm.tblTestSheetData.fieldByName("New_Status").asString(), "A");
  enter(dm, "0.001");
  EXPECT_EQ(dm.tblTestSheetData.fieldByName("New_Status").asString(), "N");
}

TEST_F(SheetEntry, ViewsSeparateOpenAndLoggedSheets) {
  TdmOps &dm = withPlan();
  dm.NewTestSheet("S1", QString(), QDate());
  dm.NewTestSheet("S2", QString(), QDate());
  // Marking S2 logged directly in SQL and refreshing must move it from the open view to the logged
  // one.
  dm.adcPlant.exec("UPDATE TestSheet SET Logged = 1 WHERE SURV_ID = 'S2'");
  dm.tblTestSheet.refresh();
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 1);
  EXPECT_EQ(dm.tblTestSheet.fieldByName("SURV_ID").asString(), "S1");
  dm.SetTestSheetView(tvLogged);
  EXPECT_EQ(dm.tblTestSheet.recordCount(), 1);
  EXPECT_EQ(dm.tblTestSheet.fieldByName("SURV_ID").asString(), "S2");
  dm.adcPlant.exec("DELETE FROM TestSheet");
  dm.tblTestSheet.refresh();
  EXPECT_TRUE(dm.TestSheetIsEmpty());
}

TEST_F(SheetEntry, EraseTakesTheRowsWithTheSheetOrNothing) {
  TdmOps &dm = withPlan();
  dm.NewTestSheet("S1", QString(), QDate());
  dm.NewTestSheet("S2", QString(), QDate());
  // After the second NewTestSheet the current sheet is S2, which is kept. first() moves to S1's
  // sheet, and that is the one erased.
  const int kept = dm.tblTestSheet.fieldByName("SheetNo").asInteger();
  dm.tblTestSheet.first();
  const int first = dm.tblTestSheet.fieldByName("SheetNo").asInteger();

  // Another workstation holds the sheet: nothing goes, and the user is told.
  db::RecordLocks &locks = dm.adcPlant.locks();
  const qint64 rowId = dm.tblTestSheet.bookmark().rowId;
  int other = 0;
  // The sheet's row is locked under an owner other than the module, as another connection would
  // hold it.
  locks.lockRow("TestSheet", rowId, &other);
  dm.EraseTestSheet();
  EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1),
            "Database is being edited by another user. Unable to delete record(s) at this time. Try again later.");
  // Both of S1's data rows remain, so nothing at all was deleted.
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM TESTSHEET_DATA WHERE SheetNo = ?", {first}), QStringList{"2"});
  locks.unlockRow("TestSheet", rowId, &other);

  // Once the lock is released, the erase removes the sheet and its rows together.
  dm.EraseTestSheet();
  EXPECT_EQ(column(dm, "SELECT SheetNo FROM TestSheet"), QStringList{QString::number(kept)});
  EXPECT_EQ(column(dm, "SELECT DISTINCT SheetNo FROM TESTSHEET_DATA"), QStringList{QString::number(kept)});
}

TEST_F(SheetEntry, EmptySheetIsNotLogged) {
  TdmOps &dm = withPlan();
  dm.NewTestSheet("S1", QString(), day(40200));
  // No step has an answer, so nothing is logged and both unanswered rows stay.
  EXPECT_FALSE(dm.LogTestSheet());
  EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1), kSheetEmptyMessage);
  EXPECT_FALSE(dm.tblTestSheet.fieldByName("Logged").asBoolean());
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM TESTSHEET_DATA"), QStringList{"2"});
}
