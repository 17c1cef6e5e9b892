#pragma once
#include <QHash>
#include <QString>
#include <list>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace quenda::db {

// Prepared statements of one connection kept for reuse, by SQL text. Datasets and rules run
// the same short statements again and again (a detail's pages after every move of its
// master, a rule's look-ups per row), and preparing one costs far more than running it.
// A statement comes back reset with its bindings cleared; the longest idle ones are
// finalized beyond the capacity.
class StatementCache {
public:
  static constexpr int kCapacity = 160;

  StatementCache() = default;
  StatementCache(const StatementCache &) = delete;
  StatementCache &operator=(const StatementCache &) = delete;
  ~StatementCache();

  // An idle statement for sql, now owned by the caller; nullptr when there is none.
  sqlite3_stmt *take(const QString &sql);
  // Takes the statement back for later use.
  void give(const QString &sql, sqlite3_stmt *statement);

private:
  struct Idle {
    QString sql;
    sqlite3_stmt *statement;
  };
  std::list<Idle> idle_;  // the most recently given first
  std::unordered_multimap<QString, std::list<Idle>::iterator> bySql_;
};

} // namespace quenda::db
