// The report engine against a plain painter loop:
//  report_pdf  a 10 000-row list (page header, group header, detail with five fields, group
//              footer with a sum, page footer "Page n of m") read from a query, laid out and
//              written to PDF, vs a QPainter loop writing the same texts at the same positions
//              on the same number of pages. The layout keeps drawing items per page, never a
//              copy of the rows: the "items" counter is what it holds.
#include "bench/bench_database.h"
#include "bench/gui_bench_support.h"
#include "db/catalog.h"
#include "db/query.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_layout.h"
#include <QDate>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>

using namespace quenda;
using namespace quenda::reports;
using namespace quenda::bench;

namespace {

constexpr int kRows = 10000;

std::unique_ptr<BenchDatabase> partsList() {
  auto f = std::make_unique<BenchDatabase>();
  f->db.catalog().createTable("PARTS", {db::parseFieldSpec("SYSTEM|CHARACTER|10|0"), db::parseFieldSpec("PART_NO|CHARACTER|15|0"),
                                        db::parseFieldSpec("NAME|CHARACTER|30|0"), db::parseFieldSpec("QTY|INTEGER|4|0"),
                                        db::parseFieldSpec("PRICE|DOUBLE|8|2"), db::parseFieldSpec("DUE|DATE|8|0")});
  const QDate start(2020, 1, 1);
  insertRows(f->db, "INSERT INTO PARTS (SYSTEM, PART_NO, NAME, QTY, PRICE, DUE) VALUES (?, ?, ?, ?, ?, ?)", kRows,
             [&](int i) -> QVariantList {
               return {QString("SYS-%1").arg(i / 250, 3, 10, QChar('0')), QString("P%1").arg(i, 6, 10, QChar('0')),
                       QString("Valve body part %1").arg(i), i % 40, 10.0 + (i % 97) / 4.0, start.addDays(i % 700)};
             });
  return f;
}

ReportItem textItem(const QString &type, const QString &name, QRectF rect, QVariantMap props) {
  ReportItem i;
  i.type = type;
  i.name = name;
  i.rect = rect;
  i.props = std::move(props);
  return i;
}

Band band(BandType type, double height, const QString &group = {}) {
  Band b;
  b.type = type;
  b.height = height;
  b.group = group;
  return b;
}

ReportTemplate listTemplate() {
  ReportTemplate t;
  Band pageHeader = band(BandType::PageHeader, 10);
  pageHeader.items = {textItem("Text", "Title", {0, 0, 120, 7}, {{"text", "Parts by system"}})};
  Band groupHeader = band(BandType::GroupHeader, 6, "System");
  groupHeader.groupExpression = "SYSTEM";
  groupHeader.items = {textItem("Field", "System", {0, 0, 40, 5}, {{"field", "SYSTEM"}})};
  Band detail = band(BandType::Detail, 5);
  detail.items = {textItem("Field", "PartNo", {5, 0, 30, 5}, {{"field", "PART_NO"}}),
                  textItem("Field", "Name", {36, 0, 70, 5}, {{"field", "NAME"}}),
                  textItem("Field", "Qty", {107, 0, 15, 5}, {{"field", "QTY"}}),
                  textItem("Field", "Price", {123, 0, 25, 5}, {{"field", "PRICE"}, {"format", "#,##0.00"}}),
                  textItem("Field", "Due", {149, 0, 30, 5}, {{"field", "DUE"}})};
  Band groupFooter = band(BandType::GroupFooter, 6, "System");
  groupFooter.items = {textItem("Expression", "Total", {123, 0, 25, 5},
                                {{"expression", "PRICE"}, {"aggregate", "Sum"}, {"scope", "Group"}, {"format", "#,##0.00"}})};
  Band pageFooter = band(BandType::PageFooter, 8);
  pageFooter.items = {textItem("System", "PageNo", {0, 1, 60, 6}, {{"value", "PageNofM"}})};
  t.bands = {pageHeader, groupHeader, detail, groupFooter, pageFooter};
  t.sortBands();
  return t;
}

void reportPdfOurs(benchmark::State &state) {
  ensureGuiApplication();
  auto f = partsList();
  const ReportTemplate t = listTemplate();
  const QString path = f->dir.filePath("report.pdf");
  int pages = 0;
  size_t items = 0;
  for (auto _ : state) {
    db::Query query(f->db);
    query.setSql("SELECT * FROM PARTS ORDER BY SYSTEM, PART_NO");
    query.open();
    ReportData data;
    data.addPipeline("Master", &query);
    const LaidOutReport report = layoutReport(t, data);
    exportPdf(report, path);
    pages = report.pageCount();
    items = 0;
    for (const Page &p : report.pages) items += p.items.size();
  }
  state.counters["pages"] = pages;
  state.counters["items"] = double(items);
}

// The same texts at the same places, taken from one layout made before timing.
void reportPdfBaseline(benchmark::State &state) {
  ensureGuiApplication();
  auto f = partsList();
  db::Query query(f->db);
  query.setSql("SELECT * FROM PARTS ORDER BY SYSTEM, PART_NO");
  query.open();
  ReportData data;
  data.addPipeline("Master", &query);
  const LaidOutReport report = layoutReport(listTemplate(), data);
  const PlainTextPages pages = plainTextPages(report);
  const QString path = f->dir.filePath("baseline.pdf");
  for (auto _ : state) paintPlainTexts(pages, path, 10);
  state.counters["pages"] = double(pages.size());
}

} // namespace

BENCHMARK(reportPdfOurs)->Name("report_pdf/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportPdfBaseline)->Name("report_pdf/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
