#include "db/transaction.h"
#include "db/connection.h"

namespace quenda::db {

Transaction::Transaction(Connection &connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction() {
  if (done_) return;
  // Unwinding from another failure: a rollback error must not replace that one.
  try {
    if (connection_.isConnected() && connection_.inTransaction()) connection_.rollback();
  } catch (...) {
  }
}

void Transaction::commit() {
  connection_.commit();
  done_ = true;
}

} // namespace quenda::db
