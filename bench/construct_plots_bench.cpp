// Building the session's plot pages against reading their points:
//  construct_plots  ConstructPlots for 50 exams x 30 tests (each plot row with its look-ups,
//                   its points read through the detail dataset, the page commands built and
//                   the 50 pages stored in one transaction) vs the raw SQL loop that reads the
//                   same points (one prepared statement per plot, stepped through the C API).
// The parts show where the time goes: reading the points through the datasets, and building
// the commands from points already in memory.
#include "bench/bench_database.h"
#include "bench/shipped_databases.h"
#include "db/data_source.h"
#include "db/query.h"
#include "db/table.h"
#include "trending/plot_set.h"
#include <QDate>

using namespace quenda;

namespace {

// 50 plots of 30 points each make 1500 point rows, and kSession is the session that every plot and
// point row is written under and filtered on.
constexpr int kPlots = 50;
constexpr int kTestsPerPlot = 30;
constexpr qint32 kSession = 7;

// A plant/unit and an operations database from the shipped structure files with 50 numeric
// exams of 30 tests each, already appended to the session's plot tables.
struct PlotBench : ShippedDatabases {
  // Tables on the plant and operations connections that the plot set works from: plots and points
  // are the session's plot tables, and the others are read as look-ups for each plot row.
  db::Table plots{plant, "T_PLOTS"}, points{plant, "T_PLOTPOINTS"}, exams{plant, "EXAMS"},
      definitions{ops, "EXAMDEFINITION"}, components{plant, "COMPONENTS"}, surveillances{plant, "SURVEILLANCE"};
  db::Query scriptQuery{plant}, listQuery{plant};
  db::DataSource plotSource{&plots};
  std::unique_ptr<trending::PlotSet> set;

  // Rows are written first, and each table is opened only at the end, after its index, filter and
  // master link are set and the plot tables are passed to SetupPlotTables.
  PlotBench() {
    fill();

    plots.setIndexName("BYPLOTNO");
    points.setIndexName("BYDATE");
    // Points follow the plots cursor through plotSource by PlotNo, so each plots position shows
    // only that plot's points, in BYDATE order.
    points.setMasterSource(&plotSource);
    points.setMasterFields("PlotNo");
    for (db::Table *t : {&exams, &definitions, &components, &surveillances}) t->setIndexName("PRIMARY");
    for (db::Table *t : {&plots, &points}) {
      t->setFilter(QString("SessionID=%1").arg(kSession));
      t->setFiltered(true);
    }
    const trending::PlotTables tables{plant, plots, points, exams, definitions, components, surveillances,
                                      scriptQuery, listQuery};
    trending::SetupPlotTables(tables);
    trending::PlotHooks hooks;
    // Returns 7, the same session the SessionID filters above select.
    hooks.sessionId = [] { return kSession; };
    set = std::make_unique<trending::PlotSet>(tables, hooks);
    for (db::Table *t : {&exams, &definitions, &components, &surveillances, &plots, &points}) t->open();
  }

  void fill() {
    insertRows(ops, "INSERT INTO EXAMDEFINITION (EXAMDEF_ID, EXAM_CODE, Y_AxisTitle) VALUES (?, ?, ?)", 1,
               [](int) { return QVariantList{"D1", "DP", "DISCH PRESS (psig"}; });
    insertRows(plant, "INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, Description) VALUES (?, 'P', ?, ?)",
               kPlots, [](int i) { return QVariantList{QString("C%1").arg(i), QString("P-%1").arg(100 + i), "Charging pump"}; });
    insertRows(plant,
               "INSERT INTO EXAMS (EXAM_ID, COMP_ID, EXAMDEF_ID, EXAM_CODE, Test_Type, UR_Flag, UA_Flag, LA_Flag, LR_Flag) "
               "VALUES (?, ?, 'D1', 'DP', 1, 1, 1, 1, 1)",
               kPlots, [](int i) { return QVariantList{QString("E%1").arg(i), QString("C%1").arg(i)}; });
    insertRows(plant, "INSERT INTO T_PLOTS (SessionID, PlotNo, EXAM_ID, COMP_ID, EXAMDEF_ID) VALUES (?, ?, ?, ?, 'D1')",
               kPlots, [](int i) { return QVariantList{kSession, i + 1, QString("E%1").arg(i), QString("C%1").arg(i)}; });
    const QDate start(2001, 1, 1);
    insertRows(plant,
               "INSERT INTO T_PLOTPOINTS (SessionID, PlotNo, SeqNo, Test_Date, Measured_Value, UR_Limit, UA_Limit, "
               "LA_Limit, LR_Limit) VALUES (?, ?, ?, ?, ?, 150, 130, 70, 50)",
               kPlots * kTestsPerPlot, [&](int i) {
                 // Row i is test i%30 + 1 of plot i/30 + 1, and tests are 92 days apart. For
                 // example, i = 31 gives PlotNo 2 and SeqNo 2, dated 92 days after start, with
                 // value 100 + 8 - 11.5 = 96.5. Values stay within 88.5..110.5, inside the 70..130
                 // alert limits.
                 const int plot = i / kTestsPerPlot, seq = i % kTestsPerPlot;
                 return QVariantList{kSession, plot + 1, seq + 1, start.addDays(92 * seq).toString(Qt::ISODate),
                                     100 + (seq * 7 + plot) % 23 - 11.5};
               });
  }
};

// Built once on first use and shared by all four benchmarks, so the fill and setup stay out of
// every timed loop. The shared plots cursor is left wherever the previous benchmark moved it.
PlotBench &bench() {
  static PlotBench instance;
  return instance;
}

// Fixed options, date and title, so every iteration builds the same pages.
const trending::PageContext kContext{trending::PlotOptions{}, QDate(2024, 5, 17), "(ABC) Abbey Creek -- Unit 1"};

void construct_plots_ours(benchmark::State &state) {
  PlotBench &b = bench();
  for (auto _ : state) benchmark::DoNotOptimize(b.set->constructPlots(kContext));
}

void construct_plots_baseline(benchmark::State &state) {
  PlotBench &b = bench();
  sqlite3_stmt *read = nullptr;
  // One statement serves all plots, ordered by date like the BYDATE detail. It is rebound for each
  // plot and reset after each one so it can be stepped again.
  sqlite3_prepare_v2(b.plant.handle(),
                     "SELECT Test_Date, Measured_Value, UR_Limit, UA_Limit, LA_Limit, LR_Limit FROM T_PLOTPOINTS "
                     "WHERE SessionID = ? AND PlotNo = ? ORDER BY Test_Date",
                     -1, &read, nullptr);
  for (auto _ : state) {
    double sum = 0;
    for (int plot = 1; plot <= kPlots; ++plot) {
      sqlite3_bind_int(read, 1, kSession);
      sqlite3_bind_int(read, 2, plot);
      // The date text is read and the five numbers are summed, so no column read can be dropped by
      // the optimiser.
      while (sqlite3_step(read) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(read, 0));
        for (int c = 1; c <= 5; ++c) sum += sqlite3_column_double(read, c);
      }
      sqlite3_reset(read);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(read);
}

void construct_plots_load_points(benchmark::State &state) {
  PlotBench &b = bench();
  trending::PlotInfo info;
  // Each plots position selects that plot's points through the master link, and the same info and
  // points objects are passed on every call.
  std::vector<trending::PlotPoint> points;
  for (auto _ : state)
    for (b.plots.first(); !b.plots.eof(); b.plots.next()) b.set->loadPlotPoints(info, points);
}

void construct_plots_build_commands(benchmark::State &state) {
  PlotBench &b = bench();
  // Points for all 50 plots are read once before timing, with the n-th entry paired to the n-th
  // plots row, so the loop below times only building commands from points in memory.
  std::vector<std::pair<trending::PlotInfo, std::vector<trending::PlotPoint>>> plots(kPlots);
  b.plots.first();
  for (auto &[info, points] : plots) {
    b.set->loadPlotPoints(info, points);
    b.plots.next();
  }
  trending::TrendPlot plot;
  for (auto _ : state)
    for (const auto &[info, points] : plots) benchmark::DoNotOptimize(trending::BuildPlotCommands(plot, info, points, kContext));
}

} // namespace

BENCHMARK(construct_plots_ours)->Name("construct_plots/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(construct_plots_baseline)->Name("construct_plots/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(construct_plots_load_points)->Name("construct_plots_part/load_points")->Unit(benchmark::kMillisecond);
BENCHMARK(construct_plots_build_commands)->Name("construct_plots_part/build_commands")->Unit(benchmark::kMillisecond);
