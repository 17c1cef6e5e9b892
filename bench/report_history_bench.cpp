// The test history report over 100 000 tests against a plain painter loop:
//  report_history_pdf  the shipped "Test History" report (an exam per component with its
//                      tests as a nested detail, limits and status per test) prepared from its
//                      stored SQL on a read-only report connection, laid out and written to
//                      PDF, vs a QPainter loop writing the same texts at the same places on the
//                      same number of pages.
#include "bench/bench_database.h"
#include "bench/gui_bench_support.h"
#include "reports/engine/page.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_layout.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_sql.h"
#include "reports/rules/std_report_file.h"
#include "storage/structure_check.h"
#include <QDate>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace quenda;
using namespace quenda::reports;
using namespace quenda::bench;

namespace {

constexpr int kExams = 1000;
constexpr int kTestsPerExam = 100;  // 100 000 tests

// A plant of 250 components with four exams each and a hundred tests per exam.
struct HistoryPlant {
  QTemporaryDir dir;
  QString folder = dir.path() + "/";
  HistoryPlant() {
    storage::VerifyStructure(folder, QUENDA_SOURCE_DIR "/install/QuendaPlant.ads", true, "Local");
    db::Connection plant;
    plant.setPath(folder);
    plant.connectDatabase();
    insertRows(plant, "INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, Description) VALUES (?, 'P', ?, ?, ?)",
               kExams / 4, [](int i) -> QVariantList {
                 return {QString("C%1").arg(i), QString("1P-%1").arg(i, 4, 10, QChar('0')), QString("SYS%1").arg(i % 12),
                         QString("Pump %1 of the plant").arg(i)};
               });
    insertRows(plant, "INSERT INTO EXAMS (EXAM_ID, COMP_ID, EXAM_CODE, SeqNo, Reference_Value, Reference_Date) VALUES (?, ?, ?, ?, 50, '2020-01-10')",
               kExams, [](int i) -> QVariantList {
                 return {QString("E%1").arg(i), QString("C%1").arg(i / 4), QString("EX%1").arg(i % 4), i % 4};
               });
    const QDate start(2010, 1, 1);
    insertRows(plant,
               "INSERT INTO HISTORY (REC_ID, EXAM_ID, COMP_ID, SeqNo, Test_Date, Measured_Value, LR_Limit, LA_Limit, UA_Limit, "
               "UR_Limit, Status, Reference_Test, Procedure) VALUES (?, ?, ?, ?, ?, ?, 40, 45, 55, 60, ?, ?, 'OP-IST-01')",
               kExams * kTestsPerExam, [&](int i) -> QVariantList {
                 const int exam = i / kTestsPerExam, n = i % kTestsPerExam;
                 const double value = 45.0 + (i * 37 % 1500) / 100.0;
                 return {QString("H%1").arg(i), QString("E%1").arg(exam), QString("C%1").arg(exam / 4), n,
                         start.addDays(n * 30), value, value > 55 ? "A" : "N", n == 0};
               });
  }
};

struct HistoryRun {
  ReportConnection connection;
  std::unique_ptr<ReportPreparation> prep;
  StdReportFile report = ReadStdReportFile(QUENDA_SOURCE_DIR "/install/reports/plan_test_history.xml");

  explicit HistoryRun(const QString &folder) {
    connection.open(folder);
    prep = std::make_unique<ReportPreparation>(
        ReportEnvironment{[this](ReportDb) -> db::Connection & { return connection.connection(); }, nullptr, {}, {}});
    const ReportDefinition definition(report.columns);
    prep->SetupQueries(definition);
    prep->SetupFilterPanels(definition);
  }
  LaidOutReport layout() {
    prep->PrepareData();
    return layoutReport(report.layout, prep->Data());
  }
};

void historyOurs(benchmark::State &state) {
  ensureGuiApplication();
  HistoryPlant plant;
  HistoryRun run(plant.folder);
  const QString path = plant.dir.filePath("history.pdf");
  int pages = 0;
  for (auto _ : state) {
    const LaidOutReport report = run.layout();
    exportPdf(report, path);
    pages = report.pageCount();
  }
  state.counters["pages"] = pages;
}

// The same texts at the same places, taken from one layout made before timing.
void historyBaseline(benchmark::State &state) {
  ensureGuiApplication();
  HistoryPlant plant;
  HistoryRun run(plant.folder);
  const LaidOutReport report = run.layout();
  const PlainTextPages pages = plainTextPages(report);
  const QString path = plant.dir.filePath("baseline.pdf");
  for (auto _ : state) paintPlainTexts(pages, path, 8);
  state.counters["pages"] = double(pages.size());
}

} // namespace

BENCHMARK(historyOurs)->Name("report_history_pdf/ours")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(historyBaseline)->Name("report_history_pdf/baseline")->Unit(benchmark::kMillisecond)->Iterations(2);
