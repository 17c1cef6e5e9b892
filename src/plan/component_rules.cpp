/*
 * Keeps the component table and its search copy filtered to the current view and sorted, reading
 * view and order from the shared PlanViews. The constructor wires the dataset hooks once; setView
 * and setOrder store into PlanViews and reapply. numberExists searches the whole table under the
 * number index and then puts filter, order and row back.
 */
#include "plan/component_rules.h"
#include "base/record_key.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/table.h"
#include "plan/finally.h"

namespace quenda::plan {

ComponentRules::ComponentRules(const PlanTables &tables, const PlanHooks &hooks, PlanViews &views)
    : t_(tables), hooks_(hooks), views_(views) {
  wire();
}

void ComponentRules::wire() {
  t_.components.setIndexName(ComponentsOrderIndex(views_.componentsOrder));
  // The search copy is always ordered by component number, whatever order the main table shows.
  t_.componentsSearch.setIndexName(ComponentsOrderIndex(coCompNo));
  applyView(t_.components);
  applyView(t_.componentsSearch);
  // The filter is put back on every open, so a re-opened table shows the current view.
  t_.components.beforeOpen = [this](db::Dataset &) { applyView(t_.components); };
  t_.componentsSearch.beforeOpen = [this](db::Dataset &) { applyView(t_.componentsSearch); };

  t_.components.afterOpen = [](db::Dataset &d) { d.fieldByName("P_GPM").setDisplayFormat("###0.0"); };
  // No component can be created in the removed view.
  t_.components.beforeInsert = [this](db::Dataset &) {
    if (views_.components == cvRemoved) throw db::Abort();
  };
  t_.components.onNewRecord = [this](db::Dataset &d) {
    d.fieldByName("COMP_ID").setValue(NewRecordKey());
    // Views other than pump and valve leave RECORD_TYPE unset.
    if (views_.components == cvPump) d.fieldByName("RECORD_TYPE").setValue(QString("P"));
    else if (views_.components == cvValve) d.fieldByName("RECORD_TYPE").setValue(QString("V"));
  };
}

void ComponentRules::applyView(db::Table &table) {
  // Filtering is off while the filter text changes and is switched on again in the restore step.
  table.setFiltered(false);
  withRestore([&] { table.setFilter(ComponentsViewFilter(views_.components)); },
              [&] { table.setFiltered(true); });
}

void ComponentRules::setView(TComponentView view) {
  // Stored before the filters are reapplied, since applyView reads it.
  views_.components = view;
  applyView(t_.components);
  applyView(t_.componentsSearch);
  if (hooks_.componentsViewChanged) hooks_.componentsViewChanged();
}

void ComponentRules::setOrder(TComponentOrder order) {
  views_.componentsOrder = order;
  const QString index = ComponentsOrderIndex(order);
  // An order with no index gives an empty name; the order is still recorded.
  if (!index.isEmpty()) t_.components.setIndexName(index);
}

bool ComponentRules::numberExists(const QString &number) {
  db::Table &table = t_.components;
  if (!table.isActive()) return false;
  const db::Bookmark here = table.bookmark();
  const bool filtered = table.isFiltered();
  const QString index = table.indexName();
  const db::ControlsOff quiet{&table};
  return withRestore(
      [&] {
        table.setIndexName(ComponentsOrderIndex(coCompNo));
        // Unfiltered under the number index, so components of every type and removed ones are
        // searched.
        table.setFiltered(false);
        return table.findKey({number});
      },
      // Put back in this order however the search ends: filter, order, row.
      [&] {
        table.setFiltered(filtered);
        table.setIndexName(index);
        if (here.isValid()) table.gotoBookmark(here);
      });
}

bool ComponentRules::isEmpty() const {
  return t_.components.isEmpty();
}

} // namespace quenda::plan
