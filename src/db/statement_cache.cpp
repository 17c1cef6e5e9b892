/*
 * Keeps idle prepared statements in a list, most recently given first, with a multimap from SQL
 * text to list positions so that take finds one without a scan and give can evict the oldest.
 * Several idle statements may share one text, and take hands out whichever the map finds first.
 */
#include "db/statement_cache.h"
#include <sqlite3.h>

namespace quenda::db {

StatementCache::~StatementCache() {
  for (const Idle &idle : idle_) sqlite3_finalize(idle.statement);
}

sqlite3_stmt *StatementCache::take(const QString &sql) {
  const auto found = bySql_.find(sql);
  if (found == bySql_.end()) return nullptr;
  sqlite3_stmt *statement = found->second->statement;
  idle_.erase(found->second);
  bySql_.erase(found);
  return statement;
}

void StatementCache::give(const QString &sql, sqlite3_stmt *statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  idle_.push_front({sql, statement});
  // If the map entry cannot be added, the list entry is dropped again so the two containers never
  // disagree.
  try {
    bySql_.emplace(sql, idle_.begin());
  } catch (...) {
    idle_.pop_front();
    throw;
  }
  // Only past kCapacity is the back of the list, the longest idle, finalized, after its own entry
  // is picked out from among the entries of the same text.
  if (idle_.size() <= size_t(kCapacity)) return;
  const Idle &oldest = idle_.back();
  auto [first, last] = bySql_.equal_range(oldest.sql);
  for (auto it = first; it != last; ++it)
    if (it->second->statement == oldest.statement) {
      bySql_.erase(it);
      break;
    }
  sqlite3_finalize(oldest.statement);
  idle_.pop_back();
}

} // namespace quenda::db
