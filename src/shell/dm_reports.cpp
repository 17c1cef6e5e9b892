// The standard reports' operations of the data module: the definitions table's group filter,
// its guarded insert with defaults, and the version stamp. Rules in src/reports/rules.
#include "db/db_error.h"
#include "db/table.h"
#include "reports/rules/report_definitions.h"
#include "shell/data_module.h"

namespace quenda {

int ReportRunRight(const QString &group) {
  if (group == reports::rgSurveillance) return sdRPRun;
  if (group == reports::rgTestSheet) return tsRPRun;
  return itRPRun;
}

void TdmOps::FilterReportGroup(const QString &group, const QString &menuGroup) {
  const QString filter = reports::ReportGroupFilter(group, menuGroup);
  tblReportTemplates.setFilter(filter);
  tblReportTemplates.setFiltered(!filter.isEmpty());
}

void TdmOps::SetModifiedStamp(db::Dataset &dataset) { reports::SetModifiedStamp(dataset); }

void TdmOps::WireReportDefinitions(db::Table &table) {
  table.beforeInsert = [this](db::Dataset &d) {
    // Definitions are made only by cloning and by report updates, which open the way.
    if (!AllowReportInsert) throw db::Abort();
    LastMenuSeq = reports::LastMenuSeq(static_cast<db::Table &>(d));
  };
  table.onNewRecord = [this](db::Dataset &d) { reports::ApplyReportInsertDefaults(d, LastMenuSeq); };
  table.afterPost = [this](db::Dataset &) { ReportsChanged = true; };
}

void TdmOps::wireReports() { WireReportDefinitions(tblReportTemplates); }

} // namespace quenda
