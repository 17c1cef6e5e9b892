#pragma once
#include "plan/component_rules.h"
#include "plan/erase_cascade.h"
#include "plan/exam_definition_rules.h"
#include "plan/exam_recalc.h"
#include "plan/exam_rules.h"
#include "plan/history_rules.h"
#include "plan/surveillance_rules.h"

namespace quenda::plan {

// The rules of the IST plan, wired into the data module's datasets when constructed (while
// they are closed). The data module keeps the operation names and calls these.
class IstPlan {
public:
  IstPlan(const PlanTables &tables, PlanHooks hooks, PlanViews &views)
      : tables_(tables), hooks_(std::move(hooks)), components(tables_, hooks_, views), exams(tables_, hooks_),
        history(tables_, hooks_), recalc(tables_, hooks_), cascade(tables_, hooks_),
        definitions(tables_, hooks_, views), surveillances(tables_, hooks_, cascade) {}
  IstPlan(const IstPlan &) = delete;
  IstPlan &operator=(const IstPlan &) = delete;

private:
  PlanTables tables_;
  PlanHooks hooks_;

public:
  ComponentRules components;
  ExamRules exams;
  HistoryRules history;
  ExamRecalc recalc;
  EraseCascade cascade;
  ExamDefinitionRules definitions;
  SurveillanceRules surveillances;
};

} // namespace quenda::plan
