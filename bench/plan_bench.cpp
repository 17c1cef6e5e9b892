// The IST plan rules against the plain SQLite work they stand on:
//  recalc_history   the exam status recalculation (all) over an exam with 1 000 tests (read in
//                   date order, each test judged, its status and limits written with its stamp,
//                   the exam posted, the datasets re-read) vs one loop that reads the same rows
//                   in date order and writes each row's status and limits in one transaction;
//  erase_component  erasing a component with 10 exams x 200 tests (every row locked first,
//                   exam and component rows kept as deleted, the datasets re-read) vs the bare
//                   DELETE statements in one transaction.
#include "bench/bench_database.h"
#include "bench/shipped_databases.h"
#include "db/query.h"
#include "db/table.h"
#include "db/transaction.h"
#include "plan/ist_plan.h"
#include <QDate>
#include <QDateTime>

using namespace quenda;

namespace {

constexpr int kTests = 1000;
constexpr int kExams = 10;
constexpr int kTestsPerExam = 200;

// A plant/unit and an operations database from the shipped structure files, with the data
// module's plan datasets on them.
struct PlanBench : ShippedDatabases {
  db::Table components{plant, "COMPONENTS"}, componentsSearch{plant, "COMPONENTS"}, exams{plant, "EXAMS"},
      history{plant, "HISTORY"}, examDefinition{ops, "EXAMDEFINITION"}, edLookup{ops, "EXAMDEFINITION"},
      surveillance{plant, "SURVEILLANCE"}, survSteps{plant, "SURVEILLANCE_STEPS"},
      testSheetData{plant, "TESTSHEET_DATA"};
  db::Query examIdLookup{plant};
  db::DataSource componentSource{&components}, examSource{&exams}, surveillanceSource{&surveillance};
  plan::PlanViews views;
  std::unique_ptr<plan::IstPlan> rules;

  PlanBench() {
    exams.setIndexName("BYSEQNO");
    exams.setMasterSource(&componentSource);
    exams.setMasterFields("COMP_ID");
    history.setIndexName("BYDATE");
    history.setMasterSource(&examSource);
    history.setMasterFields("EXAM_ID");
    survSteps.setIndexName("BYSEQNO");
    survSteps.setMasterSource(&surveillanceSource);
    survSteps.setMasterFields("SURV_ID");
    plan::PlanHooks hooks;
    hooks.userName = [] { return QString("BENCH"); };
    rules = std::make_unique<plan::IstPlan>(
        plan::PlanTables{plant, ops, components, componentsSearch, exams, history, examDefinition, edLookup,
                         surveillance, survSteps, testSheetData, examIdLookup},
        std::move(hooks), views);
    rules->components.setView(cvAll);
    for (db::Dataset *d : std::initializer_list<db::Dataset *>{&components, &exams, &edLookup, &history,
                                                                &surveillance, &examIdLookup, &survSteps,
                                                                &testSheetData})
      d->open();
  }

  // A pump with exams of tests values 90..130 in steps, limits from reference 100.
  void addComponent(const QString &id, int examCount, int testsPerExam) {
    db::Transaction seeding(plant);
    plant.exec("INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, Removed) VALUES (?, 'P', ?, 0)",
               {id, id});
    for (int e = 0; e < examCount; ++e) {
      const QString exam = QString("%1E%2").arg(id).arg(e);
      plant.exec("INSERT INTO EXAMS (EXAM_ID, COMP_ID, SeqNo, Test_Type, Reference_Type, Reference_Value, "
                 "UR_Flag, UR_Multiplier, UA_Flag, UA_Multiplier, LA_Flag, LA_Multiplier, LR_Flag, "
                 "LR_Multiplier, Status, TF_Count, TF_DM) "
                 "VALUES (?, ?, ?, 1, 3, 100, 1, 1.2, 1, 1.1, 1, 0.9, 1, 0.8, 'N', 3, 'M')",
                 {exam, id, e + 1});
      db::Statement test = plant.prepare("INSERT INTO HISTORY (REC_ID, EXAM_ID, COMP_ID, Test_Date, Test_Type, "
                                         "Measured_Value, Reference_Test) VALUES (?, ?, ?, ?, 1, ?, 0)");
      for (int t = 0; t < testsPerExam; ++t) {
        test.bindAll({QString("%1T%2").arg(exam).arg(t), exam, id, QDate(2000, 1, 1).addDays(7 * t).toString(Qt::ISODate),
                      90 + (t * 7) % 41});
        test.exec();
      }
    }
    seeding.commit();
    components.refresh();
    components.locate("COMP_ID", id);
  }
};

// ---------------------------------------------------------------- recalc_history

void recalcOurs(benchmark::State &state) {
  PlanBench b;
  b.addComponent("C1", 1, kTests);
  for (auto _ : state) {
    b.history.first();
    if (!b.rules->recalc.run(true)) state.SkipWithError("recalculation failed");
  }
}

void recalcBaseline(benchmark::State &state) {
  PlanBench b;
  b.addComponent("C1", 1, kTests);
  sqlite3 *db = b.plant.handle();
  sqlite3_stmt *read = nullptr, *write = nullptr;
  sqlite3_prepare_v2(db, "SELECT __rid, Measured_Value FROM HISTORY WHERE EXAM_ID = 'C1E0' ORDER BY Test_Date, __rid",
                     -1, &read, nullptr);
  sqlite3_prepare_v2(db, "UPDATE HISTORY SET Status = ?, UR_Limit = ?, UA_Limit = ?, LA_Limit = ?, LR_Limit = ?, "
                         "Modified = ?, ModifiedBy = 'BENCH' WHERE __rid = ?", -1, &write, nullptr);
  qint64 n = 0;
  for (auto _ : state) {
    // Each pass stamps the rows, as every post does, so every pass really writes.
    const QByteArray stamp = QDateTime::fromMSecsSinceEpoch(++n).toString(Qt::ISODateWithMs).toUtf8();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    double reference = 100;
    while (sqlite3_step(read) == SQLITE_ROW) {
      const double value = sqlite3_column_double(read, 1);
      const double ur = reference * 1.2, ua = reference * 1.1, la = reference * 0.9, lr = reference * 0.8;
      const char *status = value >= ur || value <= lr ? "R" : value >= ua || value <= la ? "A" : "N";
      sqlite3_bind_text(write, 1, status, 1, SQLITE_STATIC);
      sqlite3_bind_double(write, 2, ur);
      sqlite3_bind_double(write, 3, ua);
      sqlite3_bind_double(write, 4, la);
      sqlite3_bind_double(write, 5, lr);
      sqlite3_bind_text(write, 6, stamp.constData(), int(stamp.size()), SQLITE_STATIC);
      sqlite3_bind_int64(write, 7, sqlite3_column_int64(read, 0));
      if (sqlite3_step(write) != SQLITE_DONE) state.SkipWithError("update failed");
      sqlite3_reset(write);
      reference = value;
    }
    sqlite3_reset(read);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(read);
  sqlite3_finalize(write);
}

// ---------------------------------------------------------------- erase_component

void eraseOurs(benchmark::State &state) {
  PlanBench b;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.addComponent(QString("C%1").arg(++n), kExams, kTestsPerExam);
    state.ResumeTiming();
    if (!b.rules->cascade.eraseComponent()) state.SkipWithError("erase failed");
  }
}

void eraseBaseline(benchmark::State &state) {
  PlanBench b;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString id = QString("C%1").arg(++n);
    b.addComponent(id, kExams, kTestsPerExam);
    state.ResumeTiming();
    db::Transaction erase(b.plant);
    for (int e = 0; e < kExams; ++e) {
      const QString exam = QString("%1E%2").arg(id).arg(e);
      for (const char *table : {"HISTORY", "TESTSHEET_DATA", "SURVEILLANCE_STEPS"})
        b.plant.exec(QString("DELETE FROM %1 WHERE EXAM_ID = ?").arg(table), {exam});
    }
    b.plant.exec("DELETE FROM EXAMS WHERE COMP_ID = ?", {id});
    b.plant.exec("DELETE FROM COMPONENTS WHERE COMP_ID = ?", {id});
    erase.commit();
  }
}

} // namespace

// Each counted by the median of five repetitions: a disk flush or a busy neighbour on a shared
// machine would otherwise decide the ratio.
BENCHMARK(recalcOurs)->Name("recalc_history/ours")->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(recalcBaseline)->Name("recalc_history/baseline")->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(eraseOurs)->Name("erase_component/ours")->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(eraseBaseline)->Name("erase_component/baseline")->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
