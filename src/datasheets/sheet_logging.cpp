#include "datasheets/sheet_logging.h"
#include "base/prompts.h"
#include "datasheets/sheet_rows_table.h"
#include "datasheets/trend_line.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/plan_codes.h"
#include "plan/test_logger.h"
#include <QDateTime>

namespace quenda {

namespace {

const QStringList kRowColumns{"EXAM_ID", "COMP_ID", "Test_Date", "Test_Type", "Test_Value", "IsReferenceTest",
                              "Remarks", "AlertDays", "ReqActionDays"};

// A sheet row to log, as stored.
struct SheetRow {
  qint64 rowId = 0;
  plan::NewTest test;
  QVariant alertDays, reqActionDays;  // kept when the trend gives none
};

SheetRow sheetRowOf(const plan::RowSelect &row, int sheetNo, const QString &procedure, const QString &revision) {
  SheetRow r;
  r.rowId = row.rowId();
  r.test.examId = row.text("EXAM_ID");
  r.test.compId = row.text("COMP_ID");
  r.test.testDate = row.date("Test_Date");
  r.test.testType = row.integer("Test_Type");
  r.test.value = row.decimal("Test_Value");
  r.test.referenceTest = row.boolean("IsReferenceTest");
  r.test.notes = row.text("Remarks");
  r.test.procedure = procedure;
  r.test.revision = revision;
  r.test.sheetNo = sheetNo;
  r.alertDays = row.value("AlertDays");
  r.reqActionDays = row.value("ReqActionDays");
  return r;
}

bool queryHasRow(db::Connection &plant, const QString &sql, int sheetNo) {
  db::Statement s = plant.prepare(sql, "Logging Data Sheet");
  s.bindAll({sheetNo});
  return s.step();
}

// Logs sheet rows into the history of their exams and gives each row its evaluation: the
// previous test, the trend days, and what the recalculation left in the exam and the test.
class RowLogger {
public:
  RowLogger(db::Connection &plant, const QString &user)
      : tests_(plant, user),
        rows_(plant, "TESTSHEET_DATA", kRowColumns, QString("%1 = ?").arg(db::quoteIdentifier(db::kRowIdColumn))),
        update_(plant, "TESTSHEET_DATA",
                {"LastTest_Date", "LastTest_Value", "AlertDays", "ReqActionDays", "Reference_Date", "Reference_Value",
                 "Current_Status", "UR_Limit", "UA_Limit", "LA_Limit", "LR_Limit", "New_Status", "Percentage_Change",
                 "Modified", "ModifiedBy"},
                plan::RowWrite::Update) {
    plan::setRecordStamp(update_, user);
  }

  // False (nothing written) when the row's component or exam is not found.
  bool log(const SheetRow &row) {
    const std::optional<plan::LoggedTest> logged = tests_.log(row.test);
    if (!logged) return false;
    writeEvaluation(row, *logged);
    return true;
  }

  // The row of the given identity, as stored; nullopt when it is gone.
  std::optional<SheetRow> read(qint64 rowId, int sheetNo, const QString &procedure, const QString &revision) {
    if (!rows_.read({rowId})) return std::nullopt;
    return sheetRowOf(rows_, sheetNo, procedure, revision);
  }

private:
  void writeEvaluation(const SheetRow &row, const plan::LoggedTest &logged) {
    const std::vector<plan::WalkTest> &tests = logged.tests;
    const size_t at = size_t(logged.index);
    const plan::WalkTest &test = tests[at];
    const plan::WalkTest *before[2] = {at >= 1 ? &tests[at - 1] : nullptr, at >= 2 ? &tests[at - 2] : nullptr};
    const auto point = [](const plan::WalkTest &t) { return TrendPoint{t.testDate, t.value}; };

    update_.setDate("LastTest_Date", before[0] ? before[0]->testDate : QDate());
    update_.setDecimal("LastTest_Value", before[0] ? before[0]->value : std::nullopt);
    QVariant alertDays = row.alertDays, reqActionDays = row.reqActionDays;
    if (logged.exam.testType == TestType::Numeric && before[1]) {
      // The test after the new one ends the line when there is one (the walk went over it).
      const plan::WalkTest &end = at + 1 < tests.size() ? tests[at + 1] : test;
      const TrendDays days = CalcTrendDays(CalcTrendLine({point(*before[1]), point(*before[0]), point(test)}),
                                           end.testDate, end.value.value_or(Decimal()), {logged.exam.flags(), end.limits});
      if (days.alertDays) alertDays = *days.alertDays;
      if (days.reqActionDays) reqActionDays = *days.reqActionDays;
    }
    update_.set("AlertDays", alertDays);
    update_.set("ReqActionDays", reqActionDays);
    update_.setDate("Reference_Date", logged.exam.referenceDate);
    update_.setDecimal("Reference_Value", logged.exam.referenceValue);
    update_.set("Current_Status", logged.exam.status);
    for (LimitKind kind : kLimitKinds) update_.setDecimal(limitFieldName(kind, LimitField::Limit), test.limits[kind]);
    update_.set("New_Status", test.status);
    const std::optional<int> change =
        PercentageChange(test.value.value_or(Decimal()), before[0] ? before[0]->value : std::nullopt);
    update_.set("Percentage_Change", change ? QVariant(*change) : QVariant());
    update_.exec(row.rowId);
  }

  plan::TestLogger tests_;
  plan::RowSelect rows_;
  plan::RowWrite update_;
};

// The answered rows of a sheet in step order.
std::vector<SheetRow> answeredRows(db::Connection &plant, int sheetNo, const QString &procedure,
                                   const QString &revision) {
  plan::RowSelect select(plant, "TESTSHEET_DATA", kRowColumns, "SheetNo = ? AND Test_Value IS NOT NULL",
                         QString("SeqNo, %1").arg(db::quoteIdentifier(db::kRowIdColumn)));
  std::vector<SheetRow> rows;
  for (select.start({sheetNo}); select.next();) rows.push_back(sheetRowOf(select, sheetNo, procedure, revision));
  return rows;
}

// The sheet is logged, with when (the UTC day, as the record stamps) and by whom.
void markLogged(db::Connection &plant, int sheetNo, const QString &user) {
  plan::RowSelect sheet(plant, "TestSheet", {"SheetNo"}, "SheetNo = ?");
  if (!sheet.read({sheetNo})) return;
  plan::RowWrite logged(plant, "TestSheet", {"Logged", "LoggedOn", "LoggedBy"}, plan::RowWrite::Update);
  logged.set("Logged", true);
  logged.setDate("LoggedOn", QDateTime::currentDateTimeUtc().date());
  logged.set("LoggedBy", user.isEmpty() ? QString("(unknown)") : user);
  logged.exec(sheet.rowId());
}

void cancelEdit(db::Dataset &d) {
  try {
    if (d.isEditing()) d.cancel();
  } catch (...) {
    // Putting things back after a failure: the first failure is the one to report.
  }
}

} // namespace

SheetLogResult LogTestSheet(const SheetLogging &l) {
  const int sheetNo = l.sheets.fieldByName("SheetNo").asInteger();
  if (!queryHasRow(l.plant, "SELECT 1 FROM TESTSHEET_DATA WHERE SheetNo = ? AND Test_Value IS NOT NULL LIMIT 1",
                   sheetNo)) {
    ErrorBox(kSheetEmptyMessage);
    return SheetLogResult::Empty;
  }

  // The sheet's record is held from here to the end: a second workstation logging the same
  // sheet meets the lock at once instead of logging it twice.
  if (!l.tryEdit(l.sheets)) return SheetLogResult::Locked;
  const QString procedure = l.sheets.fieldByName("Procedure").asString();
  const QString revision = l.sheets.fieldByName("Revision_Number").asString();

  SheetLogResult result = SheetLogResult::Logged;
  try {
    const bool done = l.tryLocked([&] {
      db::Transaction transaction(l.plant);
      // Inside the write transaction the stored flag is the last word: whoever logged the
      // sheet before us has committed by now.
      if (queryHasRow(l.plant, "SELECT 1 FROM TestSheet WHERE SheetNo = ? AND Logged = 1", sheetNo)) {
        result = SheetLogResult::AlreadyLogged;
        return;
      }
      // A row another workstation is typing into stops the logging before anything is written:
      // an answered row is changed here, an unanswered one deleted.
      RequireSheetRowsFree(l.plant, sheetNo);
      const std::vector<SheetRow> rows = answeredRows(l.plant, sheetNo, procedure, revision);
      RowLogger logger(l.plant, l.userName);
      for (const SheetRow &row : rows) logger.log(row);
      markLogged(l.plant, sheetNo, l.userName);
      l.plant.exec("DELETE FROM TESTSHEET_DATA WHERE SheetNo = ? AND Test_Value IS NULL", {sheetNo},
                   "Logging Data Sheet");
      transaction.commit();
      result = SheetLogResult::Logged;
    });
    if (!done) result = SheetLogResult::Locked;
  } catch (...) {
    cancelEdit(l.sheets);
    throw;
  }
  cancelEdit(l.sheets);
  l.sheets.refresh();
  if (result == SheetLogResult::AlreadyLogged) ErrorBox(QString(kSheetAlreadyLoggedMessage).arg(sheetNo));
  return result;
}

bool LogTestSheetRow(const SheetLogging &l, db::Dataset &row) {
  if (row.isEditing()) row.post();
  const qint64 rowId = row.bookmark().rowId;
  const QString procedure = l.sheets.fieldByName("Procedure").asString();
  const QString revision = l.sheets.fieldByName("Revision_Number").asString();
  const int sheetNo = l.sheets.fieldByName("SheetNo").asInteger();
  bool logged = false;
  const bool done = l.tryLocked([&] {
    db::Transaction transaction(l.plant);
    l.plant.locks().requireRowsFree("TESTSHEET_DATA", {rowId});
    RowLogger logger(l.plant, l.userName);
    const std::optional<SheetRow> stored = logger.read(rowId, sheetNo, procedure, revision);
    logged = stored && logger.log(*stored);
    transaction.commit();
  });
  row.refresh();
  return done && logged;
}

} // namespace quenda
