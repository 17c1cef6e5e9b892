#pragma once
#include <QString>

namespace quenda::db {
class Connection;
}

namespace quenda::storage {

// Holds a table open exclusively for as long as it lives, so a table is never left locked
// when a copy or repair fails half-way. Throws DbError TableInUse when another user has the
// table open.
class ExclusiveUse {
public:
  ExclusiveUse(db::Connection &connection, const QString &table, const void *owner);
  ~ExclusiveUse();
  ExclusiveUse(const ExclusiveUse &) = delete;
  ExclusiveUse &operator=(const ExclusiveUse &) = delete;

private:
  db::Connection &connection_;
  QString table_;
  const void *owner_;
};

} // namespace quenda::storage
