#pragma once
#include "db/table.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_sql.h"
#include <functional>
#include <memory>

namespace quenda::reports {

// The databases a report may read, by folder; an empty folder is not open.
struct ReportFolders {
  QString ops, plant, session;

  // The folders of those of the program's connections that are connected.
  static ReportFolders of(const db::Connection &ops, const db::Connection &plant, const db::Connection &session);
};

// The data side of one report run, shared by the report dialog and the batch tool: the
// report's own read-only connections to the open databases, the OPTIONS record, and the
// preparation over them with the plant's names among its report-wide values.
class ReportRun {
public:
  // working and cancelled as ReportEnvironment takes them (either may be null).
  ReportRun(const ReportFolders &folders, const QString &plantName, const QString &unitName,
            std::function<void(bool on)> working, std::function<bool(qint64 runningMs)> cancelled);
  ReportRun(const ReportRun &) = delete;
  ReportRun &operator=(const ReportRun &) = delete;

  ReportConnection ops, plant, session;
  std::unique_ptr<db::Table> options;
  std::unique_ptr<ReportPreparation> prep;
};

} // namespace quenda::reports
