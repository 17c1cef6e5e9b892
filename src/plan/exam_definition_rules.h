#pragma once
#include "plan/insert_switch.h"
#include "plan/plan_codes.h"
#include "plan/plan_context.h"
#include <QStringList>

namespace quenda::plan {

// The installation's exam definitions as the plan uses them: the pump/valve view, the
// guarded insert with its defaults, the reference type that follows the test type, erasing
// a definition nobody uses, and the definitions a component can still receive.
class ExamDefinitionRules {
public:
  ExamDefinitionRules(const PlanTables &tables, const PlanHooks &hooks, PlanViews &views);

  TExamDefinitionView view() const { return views_.examDefinitions; }
  // Filters the definition table; a value outside the enumeration keeps the filter. Announces
  // the view change.
  void setView(TExamDefinitionView view);
  bool isEmpty() const;

  void insertExamDefinition();
  // Refuses with "Item is referenced in the Component Exams database. Unable to erase" when an
  // exam or data sheet line of the open plant/unit uses the definition; otherwise deletes it
  // with the lock retry (false when it stayed locked).
  bool eraseExamDefinition();
  // Replaces list with the definitions of recordType that the component does not carry yet,
  // by exam code: "[code] name", a tab, the key. An empty record type gives none; without a
  // component key every definition of the type is listed.
  void getExamDefinitionList(QStringList &list, const QString &componentKey, const QString &recordType);

private:
  void applyView();

  const PlanTables &t_;
  const PlanHooks &hooks_;
  PlanViews &views_;
  InsertSwitch insert_;
};

} // namespace quenda::plan
