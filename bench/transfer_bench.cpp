// Bulk work through the batch tool on a fleet of 20 000 pumps, one exam each, ten tests each:
//  import_exams           20 000 exams made from their definition by the import vs the same
//                         rows, with the same worked-out values, by one prepared INSERT;
//  import_history         200 000 tests by the import vs the same rows by one prepared INSERT
//                         plus one UPDATE of each exam's status fields;
//  import_history_growth  the import's time per test at 200 000 tests (20 000 exams) over
//                         its time per test at 20 000 (2 000 exams);
//  export_history_memory  the peak memory of "quenda-cli export history" at 200 000 tests
//                         over that at 20 000, each export a process of its own.
#include "bench/transfer_plant.h"
#include "cli/importer.h"
#include "cli/transfer_kinds.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quenda;

namespace {

constexpr int kFleet = 20000;
constexpr int kSmallFleet = 2000;

// The fleets, made once for every benchmark that needs them.
TransferPlant &fleet(int pumps) {
  static std::map<int, std::unique_ptr<TransferPlant>> made;
  std::unique_ptr<TransferPlant> &plant = made[pumps];
  if (!plant) plant = std::make_unique<TransferPlant>(pumps);
  return *plant;
}

int count(db::Connection &plant, const QString &table) {
  db::Statement s = plant.prepare("SELECT COUNT(*) FROM " + table);
  return s.step() ? s.value(0).toInt() : 0;
}

void import(benchmark::State &state, cli::CliSession &session, const QString &kind, const QString &path, int rows) {
  if (cli::ImportFile(session, *cli::FindTransferKind(kind), path, {}) != rows) state.SkipWithError("import failed");
}

// A fleet with its exams, and the exams as they are before any test, to go back to.
TransferPlant &fleetWithExams(int pumps, cli::CliSession &session) {
  TransferPlant &plant = fleet(pumps);
  db::Connection &c = session.dm().adcPlant;
  if (count(c, "EXAMS") == 0) plant.run(plant.plantArgs({"import", "exams", plant.file("exams")}));
  c.exec("CREATE TEMP TABLE IF NOT EXISTS exams_before AS SELECT * FROM EXAMS");
  return plant;
}

void backToNoTests(db::Connection &plant) {
  db::Transaction transaction(plant);
  plant.exec("DELETE FROM HISTORY");
  plant.exec("DELETE FROM EXAMS");
  plant.exec("INSERT INTO EXAMS SELECT * FROM temp.exams_before");
  transaction.commit();
}

// Each exam of the fleet by its pump's place, with its component.
std::vector<std::pair<QString, QString>> examKeys(db::Connection &plant) {
  std::vector<std::pair<QString, QString>> keys;
  db::Statement s = plant.prepare("SELECT e.EXAM_ID, e.COMP_ID FROM EXAMS e JOIN COMPONENTS c ON c.COMP_ID = "
                                  "e.COMP_ID ORDER BY c.Component_Number");
  while (s.step()) keys.emplace_back(s.value(0).toString(), s.value(1).toString());
  return keys;
}

QString key(int i) { return QString("K%1").arg(i, 14, 10, QChar('0')); }

void importExamsOurs(benchmark::State &state) {
  TransferPlant &plant = fleet(kFleet);
  auto session = plant.session();
  db::Connection &c = session->dm().adcPlant;
  for (auto _ : state) {
    import(state, *session, "exams", plant.file("exams"), kFleet);
    state.PauseTiming();
    c.exec("DELETE FROM EXAMS");
    state.ResumeTiming();
  }
}

void importExamsBaseline(benchmark::State &state) {
  TransferPlant &plant = fleet(kFleet);
  auto session = plant.session();
  db::Connection &c = session->dm().adcPlant;
  QStringList components;
  for (db::Statement s = c.prepare("SELECT COMP_ID FROM COMPONENTS ORDER BY Component_Number"); s.step();)
    components << s.value(0).toString();
  db::Statement definition = session->dm().adcOps.prepare("SELECT EXAMDEF_ID FROM EXAMDEFINITION");
  const QString definitionId = definition.step() ? definition.value(0).toString() : QString();
  for (auto _ : state) {
    db::Transaction transaction(c);
    db::Statement insert = c.prepare(
        "INSERT INTO EXAMS (EXAM_CODE, Status, Archived, EXAM_ID, COMP_ID, EXAMDEF_ID, SeqNo, Test_Type, "
        "Reference_Type, Reference_Date, Reference_Value, UR_Flag, UR_Multiplier, UA_Flag, UA_Multiplier, LA_Flag, "
        "LA_Multiplier, LR_Flag, Modified, ModifiedBy, UR_Limit, UA_Limit, LA_Limit, TF_Count, TF_DM) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss.zzz");
    for (int i = 0; i < kFleet; ++i) {
      insert.bindAll({"FLOW", "N", false, key(i), components[i], definitionId, 1, 1, 2, "2015-01-01", 1000, true, 1.2,
                      true, 1.1, true, 0.9, false, stamp, "BENCH", 1200, 1100, 900, 3, "M"});
      insert.exec();
    }
    transaction.commit();
    state.PauseTiming();
    c.exec("DELETE FROM EXAMS");
    state.ResumeTiming();
  }
}

// The time per test of importing a fleet's history, kept as the iteration's time.
void importHistoryPerTest(benchmark::State &state, int pumps) {
  auto session = fleet(pumps).session();
  TransferPlant &plant = fleetWithExams(pumps, *session);
  for (auto _ : state) {
    QElapsedTimer running;
    running.start();
    import(state, *session, "history", plant.file("history"), plant.tests());
    state.SetIterationTime(running.nsecsElapsed() * 1e-9 / plant.tests());
    backToNoTests(session->dm().adcPlant);
  }
}

void importHistoryOurs(benchmark::State &state) {
  auto session = fleet(kFleet).session();
  TransferPlant &plant = fleetWithExams(kFleet, *session);
  for (auto _ : state) {
    import(state, *session, "history", plant.file("history"), plant.tests());
    state.PauseTiming();
    backToNoTests(session->dm().adcPlant);
    state.ResumeTiming();
  }
}

void importHistoryBaseline(benchmark::State &state) {
  auto session = fleet(kFleet).session();
  fleetWithExams(kFleet, *session);
  db::Connection &c = session->dm().adcPlant;
  const auto exams = examKeys(c);
  for (auto _ : state) {
    db::Transaction transaction(c);
    db::Statement insert = c.prepare(
        "INSERT INTO HISTORY (REC_ID, EXAM_ID, COMP_ID, Test_Date, Test_Type, Measured_Value, Procedure, "
        "Procedure_Revision, Reference_Test, Notes, SeqNo, Status, UR_Limit, UA_Limit, LA_Limit, LR_Limit, Modified, "
        "ModifiedBy, Recorded_By, Recorded_On, Recorded_Sheet) VALUES (?, ?, ?, ?, 1, ?, 'OP-1', NULL, ?, NULL, NULL, "
        "'N', 1200, 1100, 900, NULL, ?, 'BENCH', 'BENCH', ?, NULL)");
    db::Statement update = c.prepare(
        "UPDATE EXAMS SET Reference_Value = ?, Reference_Date = ?, UR_Limit = 1200, UA_Limit = 1100, LA_Limit = 900, "
        "LR_Limit = NULL, Status = 'N', LastException_Value = NULL, LastException_Date = NULL, LastTest_Date = ?, "
        "NextTestDue = ?, Modified = ?, ModifiedBy = 'BENCH' WHERE EXAM_ID = ?");
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss.zzz");
    const int last = TransferPlant::kTestsPerExam - 1;
    int n = 0;
    for (int p = 0; p < kFleet; ++p) {
      for (int t = 0; t <= last; ++t) {
        insert.bindAll({key(n++), exams[size_t(p)].first, exams[size_t(p)].second, TransferPlant::testDate(t),
                        TransferPlant::testValue(p, t).toInt(), t == 0, stamp, stamp});
        insert.exec();
      }
      update.bindAll({TransferPlant::testValue(p, 0).toInt(), TransferPlant::testDate(0), TransferPlant::testDate(last),
                      TransferPlant::testDate(last).addMonths(3), stamp, exams[size_t(p)].first});
      update.exec();
    }
    transaction.commit();
    state.PauseTiming();
    backToNoTests(c);
    state.ResumeTiming();
  }
}

// The high-water mark of a process's memory (KB), as /proc tells it.
long peakKb(pid_t pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// The peak memory (KB) of the batch tool exporting the fleet's history in a process of its own.
// The child's own figure from wait4 would count the bench's memory it was forked from, so the
// child is traced and its high-water mark read as it is about to exit.
long exportPeakKb(TransferPlant &plant, const QString &out) {
  const QByteArray program = (benchProgramFolder() + "quenda-cli").toLocal8Bit();
  QList<QByteArray> args{program};
  for (const QString &a : plant.plantArgs({"export", "history", "-o", out})) args << a.toLocal8Bit();
  const QByteArray password = plant.password().toLocal8Bit();
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv;
    for (QByteArray &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("QUENDA_PASSWORD", password.constData(), 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(program.constData(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  long peak = -1;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = peakKb(child);
      signal = 0;
    }
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

// The export's peak memory, kept as the iteration's time.
void exportMemory(benchmark::State &state, int pumps) {
  auto session = fleet(pumps).session();
  TransferPlant &plant = fleetWithExams(pumps, *session);
  if (count(session->dm().adcPlant, "HISTORY") == 0) import(state, *session, "history", plant.file("history"), plant.tests());
  for (auto _ : state) {
    const long kb = exportPeakKb(plant, plant.data() + "history-out.csv");
    if (kb < 0) state.SkipWithError("export failed");
    state.SetIterationTime(double(kb));
  }
  backToNoTests(session->dm().adcPlant);
}

} // namespace

BENCHMARK(importExamsOurs)->Name("import_exams/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importExamsBaseline)->Name("import_exams/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importHistoryOurs)->Name("import_history/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(importHistoryBaseline)->Name("import_history/baseline")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
// Five of each: the small import takes a fraction of a second, where the machine's noise tells.
BENCHMARK_CAPTURE(importHistoryPerTest, large, kFleet)
    ->Name("import_history_growth/ours")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(importHistoryPerTest, small, kSmallFleet)
    ->Name("import_history_growth/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(5);
// The "time" of these two is the peak memory in KB.
BENCHMARK_CAPTURE(exportMemory, large, kFleet)->Name("export_history_memory/ours")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(exportMemory, small, kSmallFleet)->Name("export_history_memory/baseline")->UseManualTime()->Iterations(1);
