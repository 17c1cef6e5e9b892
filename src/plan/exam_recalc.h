#pragma once
#include "plan/plan_context.h"

namespace quenda::plan {

struct WalkExam;

// The exam status recalculation along the history of the current exam, starting at the
// current test (see WalkExamHistory for the rules). All or nothing: the tests' statuses and
// limits and the exam's reference, limits, status, last test, last exception and next-due date
// are written in one transaction; a test of the walk that another user is editing, or the exam
// held elsewhere, stops it before anything is written.
class ExamRecalc {
public:
  ExamRecalc(const PlanTables &tables, const PlanHooks &hooks);

  // False when a test or the exam stayed locked by another user (after the lock message);
  // nothing has changed then. Afterwards the history is back on the test it started from.
  bool run(bool all);

private:
  // Returns once the exam row is posted and the walk committed.
  void recalculate(qint64 startRow, bool all);
  void writeExam(const WalkExam &before, const WalkExam &after);

  const PlanTables &t_;
  const PlanHooks &hooks_;
};

} // namespace quenda::plan
