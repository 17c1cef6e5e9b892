#include "plan/erase_cascade.h"
#include "base/prompts.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/deleted_rows.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/finally.h"
#include "plan/plan_messages.h"
#include "plan/row_locks.h"

namespace quenda::plan {

namespace {

// The tables whose rows name an exam and go with it.
const char *const kExamDependents[] = {"HISTORY", "TESTSHEET_DATA", "SURVEILLANCE_STEPS"};

// An edit of a record that is about to be erased is given up.
void cancelEdit(db::Table &table) {
  if (table.isEditing()) table.cancel();
}

} // namespace

EraseCascade::EraseCascade(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {}

void EraseCascade::removeRow(const QString &table, qint64 rowId) {
  // Through the deleted store, as a dataset's delete does.
  t_.plant.deletedRows().remove(table, rowId);
}

std::function<void()> EraseCascade::lockExam(RowLockSet &locks, qint64 examRow, const QString &examId) {
  locks.lock("EXAMS", examRow, &t_.exams);
  // An exam without a key has nothing hanging on it.
  if (!examId.isEmpty()) {
    locks.lockWhere("HISTORY", "EXAM_ID", examId, &t_.history);
    locks.lockWhere("TESTSHEET_DATA", "EXAM_ID", examId, &t_.testSheetData);
    locks.lockWhere("SURVEILLANCE_STEPS", "EXAM_ID", examId, &t_.survSteps);
  }
  return [this, examRow, examId] {
    if (!examId.isEmpty())
      for (const char *table : kExamDependents)
        t_.plant.exec(QString("DELETE FROM %1 WHERE EXAM_ID = ?").arg(table), {examId}, "erasing an exam");
    removeRow("EXAMS", examRow);
  };
}

bool EraseCascade::erase(const std::function<void(RowLockSet &)> &body, const QList<db::Table *> &affected) {
  if (hooks_.hourglass) hooks_.hourglass(true);
  for (db::Table *table : affected) table->disableControls();
  const auto attempt = [&] {
    RowLockSet locks(t_.plant);
    db::Transaction transaction(t_.plant);
    body(locks);
    transaction.commit();
  };
  const bool done = withRestore(
      [&] { return hooks_.tryLocked ? hooks_.tryLocked(attempt, false) : (attempt(), true); },
      [&] {
        struct Quiet {
          const PlanHooks &hooks;
          const QList<db::Table *> &affected;
          ~Quiet() {
            for (db::Table *table : affected) table->enableControls();
            if (hooks.hourglass) hooks.hourglass(false);
          }
        } quiet{hooks_, affected};
        for (db::Table *table : affected)
          if (table->isActive()) table->refresh();
      });
  if (!done) ErrorBox(msg::kDeleteLocked);
  return done;
}

bool EraseCascade::eraseExam() {
  if (t_.exams.isEmpty()) return false;
  cancelEdit(t_.history);
  cancelEdit(t_.exams);
  const QString examId = t_.exams.fieldByName("EXAM_ID").asString();
  const qint64 examRow = t_.exams.bookmark().rowId;
  return erase([&](RowLockSet &locks) { lockExam(locks, examRow, examId)(); },
               {&t_.exams, &t_.history, &t_.survSteps, &t_.testSheetData});
}

bool EraseCascade::eraseComponent() {
  if (t_.components.isEmpty()) return false;
  cancelEdit(t_.history);
  cancelEdit(t_.exams);
  cancelEdit(t_.components);
  const QString compId = t_.components.fieldByName("COMP_ID").asString();
  const qint64 componentRow = t_.components.bookmark().rowId;
  return erase(
      [&](RowLockSet &locks) {
        locks.lock("COMPONENTS", componentRow, &t_.components);
        std::vector<std::function<void()>> deletes;
        db::Statement exams = t_.plant.prepare(
            QString("SELECT %1, EXAM_ID FROM EXAMS WHERE COMP_ID = ?").arg(db::quoteIdentifier(db::kRowIdColumn)));
        exams.bind(1, compId);
        QList<std::pair<qint64, QString>> examRows;
        while (exams.step()) examRows.append({exams.value(0).toLongLong(), exams.value(1).toString()});
        exams.reset();
        for (const auto &[row, examId] : examRows) deletes.push_back(lockExam(locks, row, examId));
        for (const auto &erase : deletes) erase();
        removeRow("COMPONENTS", componentRow);
      },
      {&t_.components, &t_.exams, &t_.history, &t_.survSteps, &t_.testSheetData});
}

bool EraseCascade::eraseSurveillance() {
  if (t_.surveillance.isEmpty()) return false;
  cancelEdit(t_.survSteps);
  cancelEdit(t_.surveillance);
  const QString survId = t_.surveillance.fieldByName("SURV_ID").asString();
  const qint64 surveillanceRow = t_.surveillance.bookmark().rowId;
  return erase(
      [&](RowLockSet &locks) {
        locks.lockWhere("SURVEILLANCE_STEPS", "SURV_ID", survId, &t_.survSteps);
        locks.lock("SURVEILLANCE", surveillanceRow, &t_.surveillance);
        t_.plant.exec("DELETE FROM SURVEILLANCE_STEPS WHERE SURV_ID = ?", {survId}, "erasing a surveillance");
        removeRow("SURVEILLANCE", surveillanceRow);
      },
      {&t_.surveillance, &t_.survSteps});
}

} // namespace quenda::plan
