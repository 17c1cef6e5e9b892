#pragma once
#include "reports/engine/report_template.h"
#include <QString>
#include <QVariantMap>

namespace quenda::db {
class Connection;
}

namespace quenda::reports {

// A shipped standard report as kept in the source: the definition's columns and its layout in
// a short readable form (bands of items whose attributes give place, style and properties).
struct StdReportFile {
  QVariantMap columns;  // STDREPORTS column -> value
  ReportTemplate layout;
};

// Reads one file; throws ReportError naming the file and the place of a fault.
StdReportFile ReadStdReportFile(const QString &path);

// Puts the reports into a database's STDREPORTS table (a report of the same RecNo is replaced),
// all or nothing. Returns how many were written.
int StoreStdReports(db::Connection &ops, const QList<StdReportFile> &reports);

} // namespace quenda::reports
