/*
 * Keeps a list's dataset in step with what the user types. Each edit runs search, which takes the
 * shown dataset, upper-cases the key when asked, and then moves to the first row for an empty key,
 * to the nearest index key on a table with an index, or else by a partial, case-insensitive locate
 * on the search field.
 */
#include "widgets/incremental_search_edit.h"
#include "db/table.h"
#include "widgets/field_link.h"
#include "widgets/upper_case_validator.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

IncrementalSearchEdit::IncrementalSearchEdit(QWidget *parent) : QLineEdit(parent) {
  // textEdited fires only for changes the user makes, so a setText from code never moves the
  // dataset.
  connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { search(text); });
}

void IncrementalSearchEdit::setUpperCase(bool upper) {
  upperCase_ = upper;
  setValidator(upper ? new UpperCaseValidator(this) : nullptr);
}

bool IncrementalSearchEdit::search(const QString &text) {
  db::Dataset *ds = shownDataset(source_);
  if (!ds || !ds->isActive())
    return false;
  const QString key = upperCase_ ? text.toUpper() : text;
  bool found = false;
  RunGuarded([&] {
    auto *table = qobject_cast<db::Table *>(ds);
    if (key.isEmpty()) {
      ds->first();
      found = !ds->isEmpty();
    } else if (table && !table->indexName().isEmpty()) {
      found = table->findNearest(key);
    } else if (!searchField_.isEmpty()) {
      found = ds->locate(searchField_, key,
                         db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
    }
  });
  return found;
}

} // namespace quenda::widgets
