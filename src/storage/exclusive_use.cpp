#include "storage/exclusive_use.h"
#include "db/connection.h"
#include "db/record_locks.h"

namespace quenda::storage {

ExclusiveUse::ExclusiveUse(db::Connection &connection, const QString &table, const void *owner)
    : connection_(connection), table_(table), owner_(owner) {
  connection_.locks().openTable(table_, true, owner_);
}

ExclusiveUse::~ExclusiveUse() {
  try {
    connection_.locks().closeTable(table_, owner_);
  } catch (...) {
    // Releasing a lock byte cannot be retried usefully; the lock goes with the connection.
  }
}

} // namespace quenda::storage
