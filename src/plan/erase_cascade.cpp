/*
 * Erases an exam, a component or a surveillance with the rows keyed to it, in two phases run by
 * erase(): a check that every affected row is free, then the deletes in one transaction. Each
 * public method drops pending edits and takes the current record's key and row id. It then hands
 * erase() lambdas built from the free checks and removeRow/deleteExam. erase() adds the lock
 * retry, the hourglass, quiet datasets and a refresh afterwards.
 */
#include "plan/erase_cascade.h"
#include "base/prompts.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/controls_off.h"
#include "db/deleted_rows.h"
#include "db/record_locks.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/finally.h"
#include "plan/plan_messages.h"
#include "plan/row_locks.h"

namespace quenda::plan {

namespace {

// An edit of a record that is about to be erased is given up.
void cancelEdit(db::Table &table) {
  if (table.isEditing()) table.cancel();
}

} // namespace

EraseCascade::EraseCascade(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {}

void EraseCascade::requireFree(const QString &table, const QString &column, const QVariant &value) {
  // Nobody holds a row of the table: no need to find which rows the erase reaches.
  if (!t_.plant.locks().rowsMayBeHeld(table)) return;
  // Otherwise every row id whose column equals value is collected, and each of them must be free.
  RequireRowsFree(t_.plant, table, rowIdsWhere(t_.plant, table, column, value));
}

void EraseCascade::requireExamFree(qint64 examRow, const QString &examId) {
  // The exam's own row is checked even when it has no key.
  RequireRowsFree(t_.plant, "EXAMS", {examRow});
  // An exam without a key has nothing hanging on it.
  if (examId.isEmpty()) return;
  requireFree("HISTORY", "EXAM_ID", examId);
  requireFree("TESTSHEET_DATA", "EXAM_ID", examId);
  requireFree("SURVEILLANCE_STEPS", "EXAM_ID", examId);
}

// The record erased goes first, so that what hangs on it names its erasure as the cause.
void EraseCascade::deleteExam(qint64 examRow, const QString &examId) {
  removeRow("EXAMS", examRow);
  // cause is made after the exam row is removed and lives until the dependents are deleted.
  const db::AuditCause cause(t_.plant);
  if (!examId.isEmpty())
    for (const char *table : {"HISTORY", "TESTSHEET_DATA", "SURVEILLANCE_STEPS"})
      t_.plant.exec(QString("DELETE FROM %1 WHERE EXAM_ID = ?").arg(table), {examId}, "erasing an exam");
}

void EraseCascade::removeRow(const QString &table, qint64 rowId) {
  // Through the deleted store, as a dataset's delete does.
  t_.plant.deletedRows().remove(table, rowId);
}

bool EraseCascade::erase(const std::function<void()> &check, const std::function<void()> &remove,
                         const QList<db::Table *> &affected) {
  if (hooks_.hourglass) hooks_.hourglass(true);
  const auto attempt = [&] {
    // A row edited elsewhere stops the erase before anything is deleted; the transaction then
    // holds the database for writing until every row is gone.
    check();
    db::Transaction transaction(t_.plant);
    remove();
    transaction.commit();
  };
  const bool done = withRestore(
      [&] {
        // quiet outlives the inner withRestore, so the datasets stay quiet through the refresh
        // below.
        const db::ControlsOff quiet(std::vector<db::Dataset *>(affected.begin(), affected.end()));
        return withRestore(
            [&] { return hooks_.tryLocked ? hooks_.tryLocked(attempt, false) : (attempt(), true); },
            [&] {
              // Refreshed however the attempt ends, so the datasets show what is stored, whether
              // or not rows were deleted.
              for (db::Table *table : affected)
                if (table->isActive()) table->refresh();
            });
      },
      [&] {
        if (hooks_.hourglass) hooks_.hourglass(false);
      });
  // The locked message is shown only when tryLocked reports failure.
  if (!done) ErrorBox(msg::kDeleteLocked);
  return done;
}

bool EraseCascade::eraseExam() {
  if (t_.exams.isEmpty()) return false;
  // Pending edits of the exam and its history are dropped; the erase works on what is stored.
  cancelEdit(t_.history);
  cancelEdit(t_.exams);
  const QString examId = t_.exams.fieldByName("EXAM_ID").asString();
  // Key and row id are taken before erase, so check and remove both work on this one record.
  const qint64 examRow = t_.exams.bookmark().rowId;
  return erase([&] { requireExamFree(examRow, examId); }, [&] { deleteExam(examRow, examId); },
               {&t_.exams, &t_.history, &t_.survSteps, &t_.testSheetData});
}

bool EraseCascade::eraseComponent() {
  if (t_.components.isEmpty()) return false;
  cancelEdit(t_.history);
  cancelEdit(t_.exams);
  cancelEdit(t_.components);
  const QString compId = t_.components.fieldByName("COMP_ID").asString();
  const qint64 componentRow = t_.components.bookmark().rowId;
  const auto examsOfComponent = [&] {
    // Each exam of the component with its row id, read through the table's row-id column.
    db::Statement select = t_.plant.prepare(
        QString("SELECT %1, EXAM_ID FROM EXAMS WHERE COMP_ID = ?").arg(db::quoteIdentifier(db::kRowIdColumn)));
    select.bind(1, compId);
    QList<std::pair<qint64, QString>> rows;
    while (select.step()) rows.append({select.value(0).toLongLong(), select.value(1).toString()});
    return rows;
  };
  return erase(
      [&] {
        RequireRowsFree(t_.plant, "COMPONENTS", {componentRow});
        // The component row is checked first, then each exam with the rows hanging on it.
        for (const auto &[row, examId] : examsOfComponent()) requireExamFree(row, examId);
      },
      [&] {
        removeRow("COMPONENTS", componentRow);
        const db::AuditCause cause(t_.plant);
        // The exams are read again inside the transaction, so the deletes cover the exams present
        // once the database is held for writing.
        for (const auto &[row, examId] : examsOfComponent()) deleteExam(row, examId);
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
      [&] {
        // The steps are checked before the surveillance row; both must be free before anything is
        // deleted.
        requireFree("SURVEILLANCE_STEPS", "SURV_ID", survId);
        RequireRowsFree(t_.plant, "SURVEILLANCE", {surveillanceRow});
      },
      [&] {
        removeRow("SURVEILLANCE", surveillanceRow);
        const db::AuditCause cause(t_.plant);
        t_.plant.exec("DELETE FROM SURVEILLANCE_STEPS WHERE SURV_ID = ?", {survId}, "erasing a surveillance");
      },
      {&t_.surveillance, &t_.survSteps});
}

} // namespace quenda::plan
