// Posting one edited row: our path (row lock, value checks, UPDATE, unlock) against a bare
// UPDATE on the same connection. Each post commits on its own, as an edit in the program does.
#include "bench/bench_database.h"
#include "db/catalog.h"
#include "db/record_locks.h"
#include "db/value_codec.h"

using namespace quenda::db;

namespace {

constexpr int kRows = 100;
constexpr int kPosts = 10000;

// A folder with a small components table, connected.
struct PostFixture : BenchDatabase {
  FieldDef name{"COMP_NAME", FieldType::Character, 40, 0};

  PostFixture() {
    db.catalog().createTable("COMPONENTS", {FieldDef{"COMP_ID", FieldType::Character, 15, 0}, name});
    insertRows(db, "INSERT INTO COMPONENTS (COMP_ID, COMP_NAME) VALUES (?, ?)", kRows,
               [](int i) -> QVariantList { return {QString::number(i), QStringLiteral("Pump %1").arg(i)}; });
  }
};

void postOurs(benchmark::State &state) {
  PostFixture f;
  RecordLocks &locks = f.db.locks();
  const int owner = 0;
  Statement update = f.db.prepare("UPDATE COMPONENTS SET COMP_NAME = ? WHERE __rid = ?", "Posting COMPONENTS");
  qint64 i = 0;
  for (auto _ : state) {
    const qint64 row = 1 + i % kRows;
    locks.lockRow("COMPONENTS", row, &owner);
    update.bind(1, encodeValue(f.name, QStringLiteral("Pump %1 edited  ").arg(i), "COMPONENTS"));
    update.bind(2, row);
    update.exec();
    locks.unlockRow("COMPONENTS", row, &owner);
    ++i;
  }
}

void postBaseline(benchmark::State &state) {
  PostFixture f;
  bareUpdates(state, f.db, "UPDATE COMPONENTS SET COMP_NAME = ? WHERE __rid = ?", kRows);
}

} // namespace

BENCHMARK(postOurs)->Name("post_engine/ours")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
BENCHMARK(postBaseline)->Name("post_engine/baseline")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
