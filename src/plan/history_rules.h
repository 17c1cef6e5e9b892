#pragma once
#include "plan/insert_switch.h"
#include "plan/plan_context.h"
#include <QString>

namespace quenda::plan {

// The history of the current exam: guarded insert with its recorder, the shown result and
// the status of one test.
class HistoryRules {
public:
  HistoryRules(const PlanTables &tables, const PlanHooks &hooks);

  // Inserts a test of the current exam (its key and the exam's and component's keys set).
  // Any other insert into the history is refused silently. Abort when no exam is current.
  void insertHistory();
  // The status letter of the current test: its value against the limits stored with it,
  // with the exam's test type and flags.
  QString calcHistoryStatus() const;

private:
  void sendSheetBackForReview();

  const PlanTables &t_;
  const PlanHooks &hooks_;
  InsertSwitch insert_;
  int changedSheet_ = 0;  // the sheet of the test being changed or deleted
};

} // namespace quenda::plan
