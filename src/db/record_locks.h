#pragma once
#include <QHash>
#include <QString>
#include <QVector>
#include <utility>

namespace quenda::db {

// Record and table locks shared by every process and workstation that uses the folder.
//
// Each lock is one byte of the folder's lock file, locked with an open-file-description lock
// (F_OFD_SETLK, never waiting): the kernel (or the file server) drops it when the process dies,
// so a crashed workstation leaves no stale lock. A row's byte is derived from the table name
// and the row identity by a 64-bit hash spread over a large range; a table's byte (for shared
// and exclusive open) lies in a separate range. The SQLite file itself is never touched here
// (closing a descriptor on it would drop SQLite's own locks).
//
// Locks through one open file description never conflict with each other, so locks taken by
// two owners (datasets) of this connection are also kept in a table here and refused the same
// way. An owner is any stable address, usually the dataset.
//
// While the connection's transaction is open, a released row lock is kept until the
// transaction ends: the row's new values are not committed yet, and another workstation that
// could lock the row now would re-read the old values and overwrite this change. A kept row
// may be locked again by any owner of this connection (it sees the uncommitted values).
//
// The kernel keeps a file's locks in a list that every lock, unlock and look walks, so a
// transaction holding a lock per row would pay for every row it holds at every next row. Once
// a transaction holds kRowsHeldAsOne rows, it holds the whole row range instead (when no other
// process holds a row): one lock, whatever the number of rows, and every other workstation's
// row lock is refused until the transaction ends, as its writes would wait for the end anyway.
class RecordLocks {
public:
  using Owner = const void *;
  static constexpr int kRowsHeldAsOne = 256;

  // Opens (creating when missing) the lock file of folder. In a folder we may only read, the
  // file is opened for reading (or, missing, not at all): shared opens still work, row locks
  // and exclusive opens give DbError LockFileFailure. Other failures throw LockFileFailure.
  explicit RecordLocks(const QString &folder);
  ~RecordLocks();
  RecordLocks(const RecordLocks &) = delete;
  RecordLocks &operator=(const RecordLocks &) = delete;

  // Locks a row for owner; at once DbError RecordLocked (5035) when another owner here or
  // another process holds it. Locking a row the owner already holds does nothing.
  void lockRow(const QString &table, qint64 rowId, Owner owner);
  // Releases the owner's lock on the row; nothing when the owner does not hold it.
  void unlockRow(const QString &table, qint64 rowId, Owner owner);
  bool holdsRow(const QString &table, qint64 rowId, Owner owner) const;
  // Refuses at once, as lockRow would, when another owner here or another process holds one of
  // the rows; takes no lock. While no other process holds any row of the folder, one look at the
  // lock file answers for every row.
  void requireRowsFree(const QString &table, const QVector<qint64> &rowIds) const;
  // Whether any row of the table may be held by someone else: another owner here holds one of
  // its rows, or another process holds any row of the folder. False means every row is free.
  bool rowsMayBeHeld(const QString &table) const;

  // Opens a table for owner: shared (others may open shared too) or exclusive (nobody else).
  // DbError TableInUse when it conflicts with an open here or in another process. The same
  // owner may open a table more than once (each open needs its close), in the same mode.
  void openTable(const QString &table, bool exclusive, Owner owner);
  void closeTable(const QString &table, Owner owner);

  // Releases every row and table lock of owner (a dataset being destroyed); its row locks are
  // kept while a transaction is open.
  void releaseAll(Owner owner);

  // The connection's outermost transaction starts; row locks released from now on are kept.
  void beginTransaction();
  // It ends (commit or rollback): the kept row locks are released.
  void endTransaction();
  bool holdsToTransactionEnd() const { return inTransaction_; }

  // The lock file byte of a row or a table (exposed for tests and diagnostics).
  static qint64 rowOffset(const QString &table, qint64 rowId);
  static qint64 tableOffset(const QString &table);

private:
  struct TableUse {
    bool exclusive = false;
    QHash<Owner, int> owners;  // owner -> open count
  };
  using RowKey = std::pair<QString, qint64>;  // lower-case table name, row identity

  bool tryLock(qint64 offset, short type, qint64 length = 1);
  // Whether another open file description holds a lock on a byte of [offset, offset + length).
  bool lockedElsewhere(qint64 offset, qint64 length) const;
  void unlock(qint64 offset, qint64 length = 1);
  // Takes the whole row range once the transaction holds enough rows to be worth it.
  void holdRowsAsOne();
  // Lets go of the row range but the bytes of rows an owner still holds.
  void releaseRowRange();
  // Lets go of a row lock: at once, or kept until the transaction ends.
  void release(QHash<RowKey, Owner>::iterator row);
  // The owner of rows kept for the transaction.
  Owner transactionOwner() const { return this; }

  int fd_ = -1;
  bool inTransaction_ = false;
  bool rowRangeHeld_ = false;
  qsizetype nextTry_ = kRowsHeldAsOne;  // rows held at the next try to hold the range
  QHash<RowKey, Owner> rows_;
  QHash<QString, TableUse> tables_;  // by lower-case table name
};

} // namespace quenda::db
