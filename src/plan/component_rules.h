#pragma once
#include "plan/plan_codes.h"
#include "plan/plan_context.h"

namespace quenda::plan {

// Which components the component table shows and in which order, and the defaults of a new
// component.
class ComponentRules {
public:
  ComponentRules(const PlanTables &tables, const PlanHooks &hooks, PlanViews &views);

  TComponentView view() const { return views_.components; }
  // Filters the component table and its search copy; announces the view change.
  void setView(TComponentView view);
  TComponentOrder order() const { return views_.componentsOrder; }
  // Switches the component table's index; a value outside the enumeration is kept but
  // leaves the index as it is.
  void setOrder(TComponentOrder order);

  // Whether a component of either type, removed ones included, has this number. Filter,
  // order and current row are as before afterwards, also when the search fails.
  bool numberExists(const QString &number);
  // The view shows no component.
  bool isEmpty() const;

private:
  void wire();
  void applyView(db::Table &table);

  const PlanTables &t_;
  const PlanHooks &hooks_;
  PlanViews &views_;
};

} // namespace quenda::plan
