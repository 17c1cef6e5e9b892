#include "plan/exam_recalc.h"
#include "db/audit_trail.h"
#include "db/connection.h"
#include "db/controls_off.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/finally.h"
#include "plan/history_store.h"
#include "plan/plan_codes.h"
#include "plan/plan_fields.h"
#include "plan/row_locks.h"
#include "plan/status_walk.h"
#include <algorithm>

namespace quenda::plan {

namespace {

QVariant dateValue(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

} // namespace

ExamRecalc::ExamRecalc(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {}

bool ExamRecalc::run(bool all) {
  db::Table &exams = t_.exams;
  db::Table &history = t_.history;
  if (exams.isEmpty() || history.isEmpty()) return true;
  if (history.isEditing()) history.post();
  const db::Bookmark start = history.bookmark();
  bool done = false;
  bool stored = false;  // the exam row was posted through the table and committed
  const db::ControlsOff quiet{&history};
  withRestore(
      [&] {
        const auto attempt = [&] {
          recalculate(start.rowId, all);
          stored = true;
        };
        done = hooks_.tryLocked ? hooks_.tryLocked(attempt, true) : (attempt(), true);
      },
      [&] {
        // What the datasets show follows what is stored, whether it was written or not; an
        // exam row just posted shows what is stored already.
        if (!stored && !exams.isEditing()) exams.refresh();
        history.refresh();
        history.gotoBookmark(start);
      });
  return done;
}

void ExamRecalc::recalculate(qint64 startRow, bool all) {
  db::Table &exams = t_.exams;
  const QVariant examId = exams.fieldByName("EXAM_ID").value();
  // Nobody else may be editing a test the walk will write: each is checked before the
  // transaction starts (see RequireRowsFree).
  const db::DataVersion read = t_.plant.dataVersion();
  HistoryReader reader(t_.plant);
  History h = reader.all(examId);
  std::vector<bool> baselines;
  for (const WalkTest &test : h.tests) baselines.push_back(test.referenceTest);
  const auto startOf = [&] { return int(std::find(h.ids.begin(), h.ids.end(), startRow) - h.ids.begin()); };
  const int checkFrom = WalkStart(exams.fieldByName("Test_Type").asInteger(),
                                  exams.fieldByName("Reference_Type").asInteger(), baselines, startOf(), all);
  RequireRowsFree(t_.plant, "HISTORY", QVector<qint64>(h.ids.begin() + checkFrom, h.ids.end()));

  db::Transaction transaction(t_.plant);
  // A recalculation follows the change just stored (a test edited, deleted or inserted).
  const db::AuditCause cause(t_.plant);
  // Read again only when another workstation committed in between.
  if (t_.plant.dataVersion() != read) h = reader.all(examId);
  const bool startedEdit = !exams.isEditing();
  if (startedEdit) exams.edit();
  withRestore(
      [&] {
        const WalkExam before = walkExamFrom(DatasetValues(exams));
        WalkExam after = before;
        const int first = WalkExamHistory(after, h.tests, startOf(), all);
        TestWriter writer(t_.plant, hooks_.userName ? hooks_.userName() : QString(), after.testType != TestType::PassFail);
        for (size_t i = size_t(first); i < h.ids.size(); ++i) writer.write(h.ids[i], h.tests[i]);
        writeExam(before, after);
        exams.post();
        transaction.commit();
      },
      [&] {
        if (startedEdit && exams.isEditing()) exams.cancel();
      });
}

// Writes what the walk changed into the exam record; the limits follow the reference as they
// do for every edit, and the next-due date follows the last test date.
void ExamRecalc::writeExam(const WalkExam &before, const WalkExam &after) {
  db::Table &exams = t_.exams;
  if (after.referenceValue != before.referenceValue)
    setDecimal(exams.fieldByName("Reference_Value"), after.referenceValue);
  if (after.referenceDate != before.referenceDate)
    exams.fieldByName("Reference_Date").setValue(dateValue(after.referenceDate));
  if (after.limits != before.limits) setLimits(exams, after.limits);
  if (after.status != before.status) exams.fieldByName("Status").setValue(after.status);
  if (after.lastExceptionValue != before.lastExceptionValue)
    setDecimal(exams.fieldByName("LastException_Value"), after.lastExceptionValue);
  if (after.lastExceptionDate != before.lastExceptionDate)
    exams.fieldByName("LastException_Date").setValue(dateValue(after.lastExceptionDate));
  // Set also when unchanged: the next-due date is worked out again from it.
  exams.fieldByName("LastTest_Date").setValue(dateValue(after.lastTestDate));
}

} // namespace quenda::plan
