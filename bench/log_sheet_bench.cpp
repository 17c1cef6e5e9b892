// log_sheet: logging a 200-row sheet (each exam with 50 earlier tests) through the sheet
// logging with the plan's rules vs the same reads and writes as plain prepared statements in
// one transaction: read each row's exam and latest tests, insert each history row, update each
// exam (status, limits, reference, exception, last test, next due, stamp), update each sheet
// row with its evaluation, mark the sheet, delete the unanswered rows.
#include "bench/bench_database.h"
#include "bench/sheet_plant.h"
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/query.h"
#include "db/table.h"
#include "db/transaction.h"
#include <QDate>
#include <QDateTime>

using namespace quenda;

namespace {

// Runs one transaction per sheet, doing with plain prepared statements the reads and writes the
// logging does, and uses fixed values wherever the logging works out a rule. The sheet is rebuilt
// untimed before each iteration.
void baseline(benchmark::State &state) {
  SheetPlant f;
  sqlite3 *db = f.plant.handle();
  // Each statement is prepared once, before timing, and reused for every row and sheet.
  auto prepare = [db](const char *sql) {
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  };
  // The same rows and columns the logging reads and writes, with the values bound as they are
  // but no rule worked out.
  sqlite3_stmt *readRows = prepare("SELECT __rid, EXAM_ID, COMP_ID, Test_Value, Test_Date, Test_Type, IsReferenceTest, "
                                   "Remarks, AlertDays, ReqActionDays FROM TESTSHEET_DATA "
                                   "WHERE SheetNo = ? AND Test_Value IS NOT NULL ORDER BY SeqNo, __rid");
  // Finds the row's exam only when its component is not removed; a NULL Removed counts as not
  // removed.
  sqlite3_stmt *readExam = prepare(
      "SELECT __rid, COMP_ID, Test_Type, Reference_Type, UR_Flag, UR_Multiplier, UR_Constant, UA_Flag, UA_Multiplier, "
      "UA_Constant, LA_Flag, LA_Multiplier, LA_Constant, LR_Flag, LR_Multiplier, LR_Constant, Reference_Value, "
      "Reference_Date, UR_Limit, UA_Limit, LA_Limit, LR_Limit, Status, LastTest_Date, LastException_Value, "
      "LastException_Date, TF_Count, TF_DM FROM EXAMS WHERE EXAM_ID = ? AND COMP_ID = ? AND EXISTS "
      "(SELECT 1 FROM COMPONENTS c WHERE c.COMP_ID = EXAMS.COMP_ID AND IFNULL(c.Removed, 0) = 0)");
  // The exam's two latest tests; their rows are stepped through but not used.
  sqlite3_stmt *readPrevious = prepare("SELECT __rid, Test_Date, Reference_Test, Measured_Value FROM HISTORY "
                                       "WHERE EXAM_ID = ? ORDER BY Test_Date DESC, __rid DESC LIMIT 2");
  sqlite3_stmt *insertHistory = prepare(
      "INSERT INTO HISTORY (REC_ID, EXAM_ID, COMP_ID, Test_Date, Test_Type, Measured_Value, Procedure, "
      "Procedure_Revision, Reference_Test, Notes, Status, UR_Limit, UA_Limit, LA_Limit, LR_Limit, Modified, "
      "ModifiedBy) VALUES (?, ?, ?, ?, 1, ?, 'OP-1', '1', 0, NULL, 'N', 120, 110, NULL, NULL, ?, 'BENCH')");
  sqlite3_stmt *updateExam = prepare(
      "UPDATE EXAMS SET Reference_Value = 100, Reference_Date = NULL, UR_Limit = 120, UA_Limit = 110, "
      "LA_Limit = NULL, LR_Limit = NULL, Status = 'N', LastException_Value = NULL, LastException_Date = NULL, "
      "LastTest_Date = ?, NextTestDue = ?, Modified = ?, ModifiedBy = 'BENCH' WHERE __rid = ?");
  sqlite3_stmt *updateRow = prepare(
      "UPDATE TESTSHEET_DATA SET LastTest_Date = ?, LastTest_Value = ?, AlertDays = NULL, ReqActionDays = NULL, "
      "Reference_Date = NULL, Reference_Value = 100, Current_Status = 'N', UR_Limit = 120, UA_Limit = 110, "
      "LA_Limit = NULL, LR_Limit = NULL, New_Status = 'N', Percentage_Change = 1, Modified = ?, "
      "ModifiedBy = 'BENCH' WHERE __rid = ?");
  sqlite3_stmt *markSheet = prepare("UPDATE TestSheet SET Logged = 1 WHERE SheetNo = ?");
  sqlite3_stmt *dropEmpty = prepare("DELETE FROM TESTSHEET_DATA WHERE SheetNo = ? AND Test_Value IS NULL");
  // Steps to the end, discarding any rows, then resets so the statement can be rebound for the
  // next row.
  auto run = [](sqlite3_stmt *s) {
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
  };
  // Copies the text, because the pointer from sqlite3_column_text is valid only until the
  // statement is stepped or reset again.
  auto text = [](sqlite3_stmt *s, int column) {
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, column)));
  };
  // Keeps rising across sheets, so every history row gets a new REC_ID: 1, 2, 3 and so on.
  qint64 n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.newSheet();
    state.ResumeTiming();
    // BEGIN IMMEDIATE takes the write lock at once, so the whole sheet is written in one
    // transaction.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // One stamp per sheet, in UTC with milliseconds, bound to every history insert, exam update
    // and row update.
    const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    sqlite3_bind_int(readRows, 1, f.sheetNo);
    while (sqlite3_step(readRows) == SQLITE_ROW) {
      const qint64 rid = sqlite3_column_int64(readRows, 0);
      // Copied out because readRows is stepped again on the next row.
      const QByteArray exam = text(readRows, 1), comp = text(readRows, 2), date = text(readRows, 4);
      const double value = sqlite3_column_double(readRows, 3);
      sqlite3_bind_text(readExam, 1, exam.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(readExam, 2, comp.constData(), -1, SQLITE_TRANSIENT);
      // Marks the run as failed when an answered row has no exam on a component that is not
      // removed.
      if (sqlite3_step(readExam) != SQLITE_ROW) state.SkipWithError("exam not found");
      const qint64 examRow = sqlite3_column_int64(readExam, 0);
      // Reset right after taking the row id, so the next row can rebind it.
      sqlite3_reset(readExam);
      sqlite3_bind_text(readPrevious, 1, exam.constData(), -1, SQLITE_TRANSIENT);
      run(readPrevious);
      const QByteArray key = QByteArray::number(++n);
      sqlite3_bind_text(insertHistory, 1, key.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insertHistory, 2, exam.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insertHistory, 3, comp.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insertHistory, 4, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insertHistory, 5, value);
      sqlite3_bind_text(insertHistory, 6, stamp.constData(), -1, SQLITE_TRANSIENT);
      run(insertHistory);
      // The test date is used for both the last test date and the next due date; no interval is
      // worked out.
      sqlite3_bind_text(updateExam, 1, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(updateExam, 2, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(updateExam, 3, stamp.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(updateExam, 4, examRow);
      run(updateExam);
      sqlite3_bind_text(updateRow, 1, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(updateRow, 2, value);
      sqlite3_bind_text(updateRow, 3, stamp.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(updateRow, 4, rid);
      run(updateRow);
    }
    // Reset after the last row so the next sheet can bind its number.
    sqlite3_reset(readRows);
    sqlite3_bind_int(markSheet, 1, f.sheetNo);
    run(markSheet);
    // Unanswered rows are deleted only after every answered row is handled, as the last step
    // before commit.
    sqlite3_bind_int(dropEmpty, 1, f.sheetNo);
    run(dropEmpty);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // All eight statements are finalized once, after the timed loop.
  for (sqlite3_stmt *s : {readRows, readExam, readPrevious, insertHistory, updateExam, updateRow, markSheet, dropEmpty})
    sqlite3_finalize(s);
}

} // namespace

// Five repetitions of 20 sheets each, counted by their median: one logging is a few
// milliseconds, so a single disk flush or busy neighbour would otherwise decide the ratio.
BENCHMARK(logSheets)->Name("log_sheet/ours")->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(baseline)->Name("log_sheet/baseline")->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);
