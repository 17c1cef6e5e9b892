#pragma once
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include <QStringList>
#include <optional>

namespace quenda::reports {

enum class ExportFormat { Pdf, Csv, Xlsx, Html, Png };

// The format a file name asks for by its suffix (pdf, csv, xlsx, html/htm, png).
std::optional<ExportFormat> formatOfFile(const QString &path);

struct RunResult {
  bool noRecords = false;  // nothing written: "There are no records to print."
  int pages = 0;
  QStringList files;
};

// A report without a window: lays it out (or reads its records) and writes the file(s).
// Throws ReportError for a report that cannot run or a file that cannot be written.
RunResult runReport(const ReportTemplate &report, const ReportData &data, ExportFormat format, const QString &path);

} // namespace quenda::reports
