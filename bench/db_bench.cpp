// Posting one edited row: our path (row lock, value checks, UPDATE, unlock) against a bare
// UPDATE on the same connection. Each post commits on its own, as an edit in the program does.
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"
#include "db/value_codec.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace quenda::db;

namespace {

constexpr int kRows = 100;
constexpr int kPosts = 10000;

// A folder with a small components table, connected.
struct PostFixture {
  QTemporaryDir dir;
  Connection db;
  FieldDef name{"COMP_NAME", FieldType::Character, 40, 0};

  PostFixture() {
    db.setPath(dir.path());
    db.connectDatabase();
    db.catalog().createTable("COMPONENTS", {FieldDef{"COMP_ID", FieldType::Character, 15, 0}, name});
    Statement insert = db.prepare("INSERT INTO COMPONENTS (COMP_ID, COMP_NAME) VALUES (?, ?)");
    for (int i = 0; i < kRows; ++i) {
      insert.bindAll({QString::number(i), QStringLiteral("Pump %1").arg(i)});
      insert.exec();
    }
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
  sqlite3_stmt *update = nullptr;
  sqlite3_prepare_v2(f.db.handle(), "UPDATE COMPONENTS SET COMP_NAME = ? WHERE __rid = ?", -1, &update, nullptr);
  qint64 i = 0;
  for (auto _ : state) {
    const QByteArray text = QStringLiteral("Pump %1 edited").arg(i).toUtf8();
    sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, 1 + i % kRows);
    if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("update failed");
    sqlite3_reset(update);
    ++i;
  }
  sqlite3_finalize(update);
}

} // namespace

BENCHMARK(postOurs)->Name("post_engine/ours")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
BENCHMARK(postBaseline)->Name("post_engine/baseline")->Iterations(kPosts)->Unit(benchmark::kMicrosecond);
