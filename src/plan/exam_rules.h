#pragma once
#include "plan/insert_switch.h"
#include "plan/plan_context.h"
#include <QString>

namespace quenda::plan {

// The exams of the current component: guarded insert with its defaults, creation from a
// definition, the acceptance limits and next-due date that follow every change of their
// inputs, and the exam's derived fields (Exam_Name, Units, Exam_CodeName,
// ReferenceTypeName).
class ExamRules {
public:
  ExamRules(const PlanTables &tables, const PlanHooks &hooks);

  // Inserts an exam for the current component, referring to the definition key. Any other
  // insert into the exam table is refused silently. Abort when no component is current.
  void insertExam(const QString &examDefId);
  // Creates and posts an exam of the current component with the definition's code, test
  // and reference type, limit settings and interval. A key that names no definition is
  // refused with a clear error and nothing is inserted.
  void addExamFromDefinition(const QString &examDefId);
  // Recomputes the four limits of the exam being edited from its reference value.
  void calcLimits();
  // Recomputes the exam's next-due date from its last test date and interval.
  void calcNextTestDue();

private:
  void wire();
  void wireFields(db::Dataset &exams);

  const PlanTables &t_;
  InsertSwitch insert_;
  int lastSeqNo_ = 0;
  bool calculating_ = false;
};

} // namespace quenda::plan
