/*
 * Runs a report to a file without opening a window. CSV and XLSX go straight to the record
 * exporters, whose false return marks an empty pipeline. PDF, HTML and PNG are first laid out by
 * layoutReport and are exported only when that layout found records.
 */
#include "reports/engine/report_runner.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_layout.h"
#include <QFileInfo>

namespace quenda::reports {

// The suffix is compared in lower case, so "Report.PDF" gives Pdf; a name with no suffix or any
// other suffix gives nullopt.
std::optional<ExportFormat> formatOfFile(const QString &path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("pdf")) return ExportFormat::Pdf;
  if (suffix == QLatin1String("csv")) return ExportFormat::Csv;
  if (suffix == QLatin1String("xlsx")) return ExportFormat::Xlsx;
  if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return ExportFormat::Html;
  if (suffix == QLatin1String("png")) return ExportFormat::Png;
  return std::nullopt;
}

RunResult runReport(const ReportTemplate &report, const ReportData &data, ExportFormat format, const QString &path) {
  RunResult result;
  // No layout runs for these two formats, so result.pages stays 0.
  if (format == ExportFormat::Csv || format == ExportFormat::Xlsx) {
    const bool written = format == ExportFormat::Csv ? exportCsv(report, data, path) : exportXlsx(report, data, path);
    result.noRecords = !written;
    if (written) result.files << path;
    return result;
  }
  const LaidOutReport pages = layoutReport(report, data);
  result.noRecords = pages.noRecords;
  result.pages = pages.pageCount();
  if (pages.noRecords) return result;
  switch (format) {
  case ExportFormat::Pdf: exportPdf(pages, path, report.name); result.files << path; break;
  case ExportFormat::Html: exportHtml(pages, path, HtmlLayout::Pages, report.name); result.files << path; break;
  // The file names come from exportPng rather than from path.
  case ExportFormat::Png: result.files = exportPng(pages, path); break;
  default: break;
  }
  return result;
}

} // namespace quenda::reports
