/*
 * Copies columns into a ReportDefinition, from a map or from a dataset's fields, through set.
 * Names that differ only in case collapse into one entry, and the later one wins.
 */
#include "reports/rules/report_definition.h"
#include "db/dataset.h"

namespace quenda::reports {

ReportDefinition::ReportDefinition(const QVariantMap &values) {
  for (auto it = values.begin(); it != values.end(); ++it) set(it.key(), it.value());
}

ReportDefinition ReportDefinition::fromDataset(const db::Dataset &row) {
  ReportDefinition d;
  for (int i = 0; i < row.fieldCount(); ++i) d.set(row.field(i).name(), row.field(i).value());
  return d;
}

} // namespace quenda::reports
