// Datasets against the plain SQLite loops they stand on:
//  scan            walking a history table in index order through a Table vs stepping one
//                  prepared statement over the same rows;
//  open_first_row  opening a filtered, ordered component view and reading its first 30 rows
//                  on 20 000 rows ("ours") vs on 200 rows ("baseline"): paging must not
//                  depend on the table's length;
//  filter          a filtered Table (about 1 % of 200 000 rows) opened and walked vs one
//                  indexed query with the same WHERE and order;
//  post_dataset    Edit + Post (row lock, re-read, checks, UPDATE, unlock) vs a bare UPDATE.
#include "bench/bench_database.h"
#include "db/catalog.h"
#include "db/table.h"
#include <QDate>
#include <sys/resource.h>

using namespace quenda::db;

namespace {

// The highest resident size the process has reached so far, as getrusage reports it (kilobytes on
// Linux). Because it is a peak, it never falls.
long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// HISTORY-like rows: 10 tests per exam, exams in scattered order.
std::unique_ptr<BenchDatabase> historyTable(int rows) {
  auto f = std::make_unique<BenchDatabase>();
  Catalog &catalog = f->db.catalog();
  catalog.createTable("HISTORY", {parseFieldSpec("Test_Date|DATE|8|0"), parseFieldSpec("Reference_Test|LOGICAL|1|0"),
                                  parseFieldSpec("Measured_Value|NUMERIC|20|4"), parseFieldSpec("REC_ID|CHARACTER|15|0"),
                                  parseFieldSpec("EXAM_ID|CHARACTER|15|0"), parseFieldSpec("COMP_ID|CHARACTER|15|0"),
                                  parseFieldSpec("Procedure|CHARACTER|20|0"), parseFieldSpec("Status|CHARACTER|1|0")});
  catalog.createIndex("HISTORY", parseIndexSpec("BYDATE|EXAM_ID;Test_Date||[]"));
  const QDate start(2000, 1, 1);
  insertRows(f->db, "INSERT INTO HISTORY (Test_Date, Reference_Test, Measured_Value, REC_ID, EXAM_ID, "
                    "COMP_ID, Procedure, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             rows, [&](int i) -> QVariantList {
               // Exam numbers are i*7919 modulo rows/10 + 1. For 200 000 rows that modulus is 20
               // 001, which shares no factor with 7919, so each exam gets 9 or 10 rows scattered
               // across the insert order instead of in a block.
               const int exam = (i * 7919) % (rows / 10 + 1);
               // Dates cycle over 3650 days from the start, and every 17th row is a reference
               // test. COMP_ID groups four exams per component, and the exam number is zero-padded
               // to eight digits so its text order matches its number order.
               return {start.addDays(i % 3650), i % 17 == 0, 100.0 + (i % 1000) / 8.0, QString("R%1").arg(i),
                       QString("E%1").arg(exam, 8, 10, QChar('0')), QString("C%1").arg(exam / 4), "ST-101", "N"};
             });
  return f;
}

// COMPONENTS-like rows: half pumps, a few removed or archived, 1 % in systems "RHR...".
std::unique_ptr<BenchDatabase> componentTable(int rows) {
  auto f = std::make_unique<BenchDatabase>();
  Catalog &catalog = f->db.catalog();
  catalog.createTable("COMPONENTS", {parseFieldSpec("COMP_ID|CHARACTER|15|0"), parseFieldSpec("RECORD_TYPE|CHARACTER|1|0"),
                                     parseFieldSpec("Component_Number|CHARACTER|20|0"), parseFieldSpec("SYSTEM|CHARACTER|10|0"),
                                     parseFieldSpec("REMOVED|LOGICAL|1|0"), parseFieldSpec("ARCHIVED|LOGICAL|1|0"),
                                     parseFieldSpec("Short_TPNS|CHARACTER|30|0"), parseFieldSpec("Rating|NUMERIC|20|4")});
  catalog.createIndex("COMPONENTS", parseIndexSpec("ByCompNo|Component_Number||[]"));
  catalog.createIndex("COMPONENTS", parseIndexSpec("BySystem|SYSTEM;Component_Number||[]"));
  insertRows(f->db, "INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, SYSTEM, REMOVED, "
                    "ARCHIVED, Short_TPNS, Rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             rows, [&](int i) -> QVariantList {
               // Every hundredth row, starting at i = 1, is in one of the systems RHR0..RHR8.
               // Those i are all odd, so every RHR row is a pump (P).
               const bool rhr = i % 100 == 1;
               // Component numbers are scattered by the same 7919 multiplier; for example, i = 1
               // on 200 rows gives 000119-P-1, so ByCompNo order differs from insert order.
               return {QString("K%1").arg(i), i % 2 ? "P" : "V",
                       QString("%1-P-%2").arg((i * 7919) % rows, 6, 10, QChar('0')).arg(i % 7),
                       rhr ? QString("RHR%1").arg(i % 9) : QString("SYS%1").arg(i % 40), i % 31 == 0, i % 13 == 0,
                       QString("Valve or pump %1").arg(i), i * 0.25};
             });
  return f;
}

// ---------------------------------------------------------------- scan

void scanOurs(benchmark::State &state) {
  const auto f = historyTable(int(state.range(0)));
  // The table is built before the peak is read, so the memory it took is already included in
  // before.
  const long before = peakRssKb();
  double sum = 0;
  for (auto _ : state) {
    Table table(f->db, "HISTORY");
    table.setIndexName("BYDATE");
    table.open();
    Field &value = table.fieldByName("Measured_Value");
    Field &date = table.fieldByName("Test_Date");
    for (; !table.eof(); table.next()) sum += value.asFloat() + date.asDate().day();
  }
  benchmark::DoNotOptimize(sum);
  // This is the growth of the peak across all walks. Zero means walking never needed more memory
  // than building the table already had.
  state.counters["walk_rss_growth_kb"] = double(peakRssKb() - before);
}

void scanBaseline(benchmark::State &state) {
  const auto f = historyTable(int(state.range(0)));
  double sum = 0;
  for (auto _ : state) {
    // Prepared inside the loop, just as the Table is opened inside it. The ORDER BY follows the
    // BYDATE key with __rid settling ties, and the loop reads the same two columns, value and
    // date.
    Statement all = f->db.prepare("SELECT __rid, Test_Date, Reference_Test, Measured_Value, REC_ID, EXAM_ID, COMP_ID, "
                                  "Procedure, Status FROM HISTORY ORDER BY EXAM_ID, Test_Date, __rid");
    sqlite3_stmt *s = all.handle();
    while (sqlite3_step(s) == SQLITE_ROW)
      sum += sqlite3_column_double(s, 3) +
             QDate::fromString(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
                               Qt::ISODate).day();
  }
  benchmark::DoNotOptimize(sum);
}

// ---------------------------------------------------------------- open_first_row

void openFirstRows(benchmark::State &state, int rows) {
  const auto f = componentTable(rows);
  int seen = 0;
  for (auto _ : state) {
    // A new Table each iteration, so opening and filtering are timed together with reading at most
    // 30 rows.
    Table table(f->db, "COMPONENTS.adt");
    table.setIndexName("ByCompNo");
    table.setFilter("(Record_Type=\"P\") AND (! REMOVED)");
    table.setFiltered(true);
    table.open();
    Field &number = table.fieldByName("Component_Number");
    for (int i = 0; i < 30 && !table.eof(); ++i, table.next()) seen += int(number.asString().size());
  }
  benchmark::DoNotOptimize(seen);
}

// The same work on 100 times as many rows; a ratio near 1 shows that opening does not grow with
// table length.
void openFirstRowOurs(benchmark::State &state) { openFirstRows(state, 20000); }
void openFirstRowBaseline(benchmark::State &state) { openFirstRows(state, 200); }

// ---------------------------------------------------------------- filter

const char *const kFilter = "RECORD_TYPE = 'P' AND ARCHIVED = False AND SYSTEM = 'RHR*'";

// The 200 000-row table is built on first call and kept for the whole run, so all four filter
// benchmarks share it and its build is never timed.
std::unique_ptr<BenchDatabase> &filterFolder() {
  static std::unique_ptr<BenchDatabase> folder = componentTable(200000);
  return folder;
}

void filterOurs(benchmark::State &state, const char *index) {
  Connection &db = filterFolder()->db;
  int rows = 0;
  for (auto _ : state) {
    Table table(db, "COMPONENTS");
    table.setIndexName(index);
    table.setFilter(kFilter);
    table.setFiltered(true);
    table.open();
    Field &number = table.fieldByName("Component_Number");
    for (; !table.eof(); table.next()) rows += int(number.asString().size() > 0);
  }
  // Rows per walk. On this table the baseline's query returns 1846: the 2000 RHR rows, all pumps,
  // minus the 154 whose i is also a multiple of 13 and are therefore archived.
  state.counters["rows"] = double(rows) / double(state.iterations());
}

void filterBaseline(benchmark::State &state, const char *orderBy) {
  Connection &db = filterFolder()->db;
  int rows = 0;
  for (auto _ : state) {
    // SYSTEM from RHR up to but not including RHS takes every value starting with RHR, and
    // ARCHIVED counts as false when it is 0 or NULL.
    Statement query = db.prepare(QString("SELECT * FROM COMPONENTS WHERE RECORD_TYPE = ? AND (ARCHIVED = 0 OR ARCHIVED IS NULL) AND "
                                         "SYSTEM >= ? AND SYSTEM < ? ORDER BY %1, __rid").arg(orderBy));
    query.bindAll({"P", "RHR", "RHS"});
    sqlite3_stmt *s = query.handle();
    while (sqlite3_step(s) == SQLITE_ROW)
      rows += int(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))).size() > 0);
  }
  state.counters["rows"] = double(rows) / double(state.iterations());
}

// ---------------------------------------------------------------- post_dataset

constexpr int kPostRows = 100;
constexpr int kPosts = 10000;

void postDatasetOurs(benchmark::State &state) {
  // The table is opened once. Each iteration edits and posts the current row, then steps on and
  // wraps to the first row at the end, so 10 000 posts visit each of the 100 rows 100 times.
  const auto f = componentTable(kPostRows);
  Table table(f->db, "COMPONENTS");
  table.open();
  Field &name = table.fieldByName("Short_TPNS");
  qint64 i = 0;
  for (auto _ : state) {
    table.edit();
    name.setValue(QStringLiteral("Pump %1 edited").arg(i++));
    table.post();
    table.next();
    if (table.eof()) table.first();
  }
}

void postDatasetBaseline(benchmark::State &state) {
  const auto f = componentTable(kPostRows);
  // The same 100 rows by __rid 1..100 and the same text column, with no dataset around the UPDATE.
  bareUpdates(state, f->db, "UPDATE COMPONENTS SET Short_TPNS = ? WHERE __rid = ?", kPostRows);
}

} // namespace

// The walk over 200 000 rows is the measure; the smaller table shows the memory stays flat.
BENCHMARK(scanOurs)->Name("scan/ours")->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(scanBaseline)->Name("scan/baseline")->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(scanOurs)->Name("scan_50000_rows/ours")->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(scanBaseline)->Name("scan_50000_rows/baseline")->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(openFirstRowOurs)->Name("open_first_row/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(openFirstRowBaseline)->Name("open_first_row/baseline")->Unit(benchmark::kMicrosecond);
// BENCHMARK_CAPTURE passes the index name or ORDER BY list as the extra argument; by_number and
// by_system only tell the captures apart before Name replaces the name.
BENCHMARK_CAPTURE(filterOurs, by_number, "ByCompNo")->Name("filter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterBaseline, by_number, "Component_Number")->Name("filter/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterOurs, by_system, "BySystem")->Name("filter_by_system/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterBaseline, by_system, "SYSTEM, Component_Number")
    ->Name("filter_by_system/baseline")->Unit(benchmark::kMillisecond);
// A fixed 10 000 iterations, so ours and baseline post exactly the same number of times.
BENCHMARK(postDatasetOurs)->Name("post/ours")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
BENCHMARK(postDatasetBaseline)->Name("post/baseline")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
