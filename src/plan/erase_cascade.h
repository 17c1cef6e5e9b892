#pragma once
#include "plan/plan_context.h"
#include <QString>
#include <functional>

namespace quenda::plan {

class RowLockSet;

// Erasing a component, an exam or a surveillance with everything that hangs on it. All or
// nothing: every row to go is locked against other workstations first and the rows are
// deleted in one transaction, so a row locked elsewhere (or a crash) leaves everything as it
// was. A lock that outlasts the retry shows "Database is being edited by another user...".
class EraseCascade {
public:
  EraseCascade(const PlanTables &tables, const PlanHooks &hooks);

  // The current exam with its history, data sheet lines and surveillance steps.
  bool eraseExam();
  // The current component with all its exams, each as eraseExam.
  bool eraseComponent();
  // The current surveillance with its steps (whether a data sheet uses it is checked by the
  // caller).
  bool eraseSurveillance();

private:
  // Locks an exam's row and the rows that hang on it; returns the delete to run afterwards.
  std::function<void()> lockExam(RowLockSet &locks, qint64 examRow, const QString &examId);
  // Runs lock-then-delete in one transaction with the lock retry, the hourglass on and the
  // affected datasets quiet; they show what is stored afterwards in every case.
  bool erase(const std::function<void(RowLockSet &)> &body, const QList<db::Table *> &affected);
  void removeRow(const QString &table, qint64 rowId);

  const PlanTables &t_;
  const PlanHooks &hooks_;
};

} // namespace quenda::plan
