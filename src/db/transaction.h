#pragma once

namespace quenda::db {

class Connection;

// Scope guard for a transaction: begins on construction, rolls back on destruction unless
// commit() was called. Guards nest (the inner ones become savepoints), so a multi-row
// operation can call another one that protects itself.
class Transaction {
public:
  explicit Transaction(Connection &connection);
  ~Transaction();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

  void commit();

private:
  Connection &connection_;
  bool done_ = false;
};

} // namespace quenda::db
