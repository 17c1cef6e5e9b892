#pragma once
#include "reports/engine/page.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include <QStringList>

namespace quenda::reports {

// Exports of a report. Each throws ReportError naming the file when it cannot be written.

// A PDF with selectable text and embedded fonts, one PDF page per report page.
void exportPdf(const LaidOutReport &report, const QString &path, const QString &title = {});
// One PNG per page at dpi: "name.png" becomes "name_1.png", "name_2.png" ...; returns the files.
QStringList exportPng(const LaidOutReport &report, const QString &path, int dpi = 150);

enum class HtmlLayout { Pages, Continuous };
// One self-contained HTML file (styles inline, pictures as data URIs): the pages one below the
// other, or one continuous page with the page headers and footers between pages left out.
void exportHtml(const LaidOutReport &report, const QString &path, HtmlLayout layout = HtmlLayout::Pages,
                const QString &title = {});

// The detail records (see readDetailRecords): a CSV file (UTF-8, a header line, one line per
// record), or a workbook with one row per record, numbers as numbers and dates as dates.
// Return false, writing nothing, when the report's pipeline is empty.
bool exportCsv(const ReportTemplate &report, const ReportData &data, const QString &path);
bool exportXlsx(const ReportTemplate &report, const ReportData &data, const QString &path);

} // namespace quenda::reports
