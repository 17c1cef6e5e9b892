#pragma once
#include "plan/plan_context.h"
#include <QString>
#include <QVariant>
#include <functional>

namespace quenda::plan {

// Erasing a component, an exam or a surveillance with everything that hangs on it. All or
// nothing: a row that another user is editing stops the erase before anything is deleted, and
// the rows are deleted in one transaction, so a crash leaves everything as it was. A lock that
// outlasts the retry shows "Database is being edited by another user...".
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
  // Record-locked error when a row of table whose column equals value is edited elsewhere.
  void requireFree(const QString &table, const QString &column, const QVariant &value);
  // The same for an exam's row and the rows that hang on it.
  void requireExamFree(qint64 examRow, const QString &examId);
  void deleteExam(qint64 examRow, const QString &examId);
  void removeRow(const QString &table, qint64 rowId);
  // Runs the check and then the deletes in one transaction, with the lock retry, the
  // hourglass on and the affected datasets quiet; they show what is stored afterwards.
  bool erase(const std::function<void()> &check, const std::function<void()> &remove,
             const QList<db::Table *> &affected);

  const PlanTables &t_;
  const PlanHooks &hooks_;
};

} // namespace quenda::plan
