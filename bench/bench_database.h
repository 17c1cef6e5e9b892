#pragma once
#include "db/connection.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

// A connected database in a fresh temporary folder.
struct BenchDatabase {
  QTemporaryDir dir;
  quenda::db::Connection db;

  BenchDatabase() {
    db.setPath(dir.path());
    db.connectDatabase();
  }
};

// Fills a table in one transaction: values(i) gives the values of row i for insertSql.
template <typename Values>
void insertRows(quenda::db::Connection &db, const QString &insertSql, int rows, Values values) {
  db.begin();
  quenda::db::Statement insert = db.prepare(insertSql);
  for (int i = 0; i < rows; ++i) {
    insert.bindAll(values(i));
    insert.exec();
  }
  db.commit();
}

// The baseline of the post benchmarks: updateSql ("UPDATE ... SET text = ? WHERE __rid = ?")
// prepared once and stepped through the C API over rows 1..rows, with nothing around it.
inline void bareUpdates(benchmark::State &state, quenda::db::Connection &db, const char *updateSql, int rows) {
  sqlite3_stmt *update = nullptr;
  sqlite3_prepare_v2(db.handle(), updateSql, -1, &update, nullptr);
  qint64 i = 0;
  for (auto _ : state) {
    const QByteArray text = QStringLiteral("Pump %1 edited").arg(i).toUtf8();
    sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, 1 + i % rows);
    if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("update failed");
    sqlite3_reset(update);
    ++i;
  }
  sqlite3_finalize(update);
}
