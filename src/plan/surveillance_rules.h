#pragma once
#include "plan/insert_switch.h"
#include "plan/plan_context.h"

namespace quenda::plan {

class EraseCascade;

// Surveillance procedures and their steps: keys, the guarded step insert, the step's look-ups
// and description from the exam look-up query, and erasing a surveillance no sheet uses.
class SurveillanceRules {
public:
  SurveillanceRules(const PlanTables &tables, const PlanHooks &hooks, EraseCascade &cascade);

  // Inserts a step at the end of the current surveillance. Any other insert into the steps is
  // refused silently. Abort when no surveillance is current.
  void insertSurvStep();
  // Refuses with "Item is referenced in the Data Sheet database. Unable to erase" when a data
  // sheet uses the surveillance; otherwise erases it with its steps (false when a row stayed
  // locked).
  bool eraseSurveillance();

private:
  const PlanTables &t_;
  const PlanHooks &hooks_;
  EraseCascade &cascade_;
  InsertSwitch insert_;
  int lastSeqNo_ = 0;
};

} // namespace quenda::plan
