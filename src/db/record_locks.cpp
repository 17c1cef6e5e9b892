/*
 * Coordinates table and row locks between processes through byte-range locks on one lock file in
 * the database folder. Each table maps to one byte in a table area, and each pair of table and row
 * id maps to one byte in a separate row area, both placed by an FNV-1a hash that every process
 * computes alike. The locks are open-file-description locks tied to this object's descriptor,
 * while rows_ and tables_ record which Owner in this process holds what, so a conflict inside the
 * process is settled in memory. During a transaction, released rows pass to the transaction owner
 * and stay locked until endTransaction. Once enough rows are held, the whole row area is taken as
 * one lock.
 */
#include "db/record_locks.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quenda::db {
namespace {

// Table bytes lie in [2^32, 2^33), row bytes in [2^40, 2^62): far apart, and the row range is
// large enough that two rows of a folder practically never share a byte.
constexpr quint64 kTableBase = quint64(1) << 32;
constexpr quint64 kTableSpan = quint64(1) << 32;
constexpr quint64 kRowBase = quint64(1) << 40;
// The row area runs from 2^40 to just below 2^62, and a row's byte is kRowBase plus its hash
// modulo this span.
constexpr quint64 kRowSpan = (quint64(1) << 62) - kRowBase;

// FNV-1a: fixed across processes and machines (Qt's qHash is seeded per process).
quint64 fnv1a(const QByteArray &bytes, quint64 hash = 14695981039346656037ull) {
  // Each byte is xored in and the hash is then multiplied by the FNV prime; the default argument
  // is FNV-1a's standard offset basis.
  for (const char c : bytes) {
    hash ^= quint8(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Lowering the name makes different spellings of one table share the same bytes and the same map
// keys.
QString tableKey(const QString &table) { return tableBaseName(table).toLower(); }

QString errorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

qint64 RecordLocks::tableOffset(const QString &table) {
  // The modulo keeps the byte within [2^32, 2^33); two tables whose hashes collide share one byte.
  return qint64(kTableBase + fnv1a(tableKey(table).toUtf8()) % kTableSpan);
}

qint64 RecordLocks::rowOffset(const QString &table, qint64 rowId) {
  QByteArray key = tableKey(table).toUtf8();
  // The zero byte separates the name from the id, which follows as 8 little-endian bytes, so the
  // same id in two tables hashes apart.
  key.append('\0');
  for (int i = 0; i < 8; ++i) key.append(char((quint64(rowId) >> (8 * i)) & 0xff));
  return qint64(kRowBase + fnv1a(key) % kRowSpan);
}

RecordLocks::RecordLocks(const QString &folder) {
  const QString file = folder + Connection::lockFileName();
  const QByteArray name = QFile::encodeName(file);
  // O_CREAT makes the lock file on first use; O_CLOEXEC keeps child processes from inheriting the
  // descriptor, which would keep its locks alive after this object closes it.
  fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A folder we may only read (e.g. an installed program folder): shared opens still work
  // with read locks; nothing here can be edited, so no write lock is ever needed.
  if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
    // A read-only descriptor still allows read locks; asking it for a write lock fails with EBADF,
    // which tryLock reports as a read-only folder.
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) return;  // no lock file to read: work without one
  }
  if (fd_ < 0)
    throw DbError(ErrorCode::LockFileFailure, QStringLiteral("Cannot open the lock file %1: %2").arg(file, errorText()));
}

RecordLocks::~RecordLocks() {
  // Closing the only descriptor of this open file description drops all its locks.
  if (fd_ >= 0) ::close(fd_);
}

bool RecordLocks::tryLock(qint64 offset, short type, qint64 length) {
  if (fd_ < 0) {
    if (type == F_RDLCK) return true;  // a read-only folder without lock file: nobody can write
    throw DbError(ErrorCode::LockFileFailure, QStringLiteral("The database folder is read-only"));
  }
  // Zero-initialising the struct leaves l_pid at 0, which open-file-description locks require.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  // F_OFD_SETLK does not wait: a conflicting lock from another description gives EAGAIN or EACCES
  // and thus false, while locks this descriptor already holds are merged or replaced.
  if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  if (errno == EBADF)
    throw DbError(ErrorCode::LockFileFailure, QStringLiteral("The database folder is read-only"));
  throw DbError(ErrorCode::LockFileFailure, QStringLiteral("Cannot lock in the lock file: %1").arg(errorText()));
}

// F_OFD_GETLK with a write-lock probe reports any lock from another description over the range;
// the locks this descriptor holds are never reported. Without a lock file it throws.
bool RecordLocks::lockedElsewhere(qint64 offset, qint64 length) const {
  if (fd_ < 0) throw DbError(ErrorCode::LockFileFailure, QStringLiteral("The database folder is read-only"));
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0)
    throw DbError(ErrorCode::LockFileFailure, QStringLiteral("Cannot look into the lock file: %1").arg(errorText()));
  // The kernel sets l_type to F_UNLCK when nothing conflicts.
  return lock.l_type != F_UNLCK;
}

void RecordLocks::unlock(qint64 offset, qint64 length) {
  // Without a lock file, nothing was ever locked in the file.
  if (fd_ < 0) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  ::fcntl(fd_, F_OFD_SETLK, &lock);  // unlocking a byte we hold cannot fail in a way we could mend
}

void RecordLocks::lockRow(const QString &table, qint64 rowId, Owner owner) {
  const RowKey key{tableKey(table), rowId};
  const auto it = rows_.find(key);
  if (it != rows_.end()) {
    // The same owner asking again already holds the row. A row kept only for the transaction can
    // pass to a new owner with no file call, because this descriptor still holds its byte; any
    // other live owner falls through to the refusal.
    if (*it == owner) return;
    if (*it == transactionOwner()) {
      *it = owner;
      return;
    }
  } else if (rowRangeHeld_ || tryLock(rowOffset(table, rowId), F_WRLCK)) {
    rows_.insert(key, owner);
    // Checked after every new row, so the switch to a range lock follows the row count.
    holdRowsAsOne();
    return;
  }
  throw DbError(ErrorCode::RecordLocked,
                QStringLiteral("Record is locked (table %1, record %2)").arg(tableBaseName(table)).arg(rowId));
}

// Throws RecordLocked for the first listed row that a live owner here holds or that another
// process locks; rows kept only for the transaction count as free.
void RecordLocks::requireRowsFree(const QString &table, const QVector<qint64> &rowIds) const {
  const QString key = tableKey(table);
  const auto refuse = [&](qint64 rowId) {
    throw DbError(ErrorCode::RecordLocked,
                  QStringLiteral("Record is locked (table %1, record %2)").arg(tableBaseName(table)).arg(rowId));
  };
  for (qint64 id : rowIds) {
    const auto it = rows_.constFind(RowKey{key, id});
    if (it != rows_.cend() && *it != transactionOwner()) refuse(id);
  }
  // An empty list returns before any file call. One probe over the whole row area skips the
  // per-row probes when no other process holds any row.
  if (rowIds.isEmpty() || !lockedElsewhere(qint64(kRowBase), qint64(kRowSpan))) return;
  for (qint64 id : rowIds)
    if (!rows_.contains(RowKey{key, id}) && lockedElsewhere(rowOffset(table, id), 1)) refuse(id);
}

bool RecordLocks::rowsMayBeHeld(const QString &table) const {
  const QString key = tableKey(table);
  for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
    if (it.key().first == key && *it != transactionOwner()) return true;
  // This probe covers the rows of every table, so a row of another table held elsewhere also gives
  // true.
  return lockedElsewhere(qint64(kRowBase), qint64(kRowSpan));
}

void RecordLocks::unlockRow(const QString &table, qint64 rowId, Owner owner) {
  const RowKey key{tableKey(table), rowId};
  const auto it = rows_.find(key);
  // Only the holding owner can release a row; a call from anyone else is ignored.
  if (it == rows_.end() || *it != owner) return;
  release(it);
}

void RecordLocks::release(QHash<RowKey, Owner>::iterator row) {
  // Inside a transaction the row stays locked under the transaction owner until endTransaction.
  if (inTransaction_) {
    *row = transactionOwner();
    return;
  }
  // The file byte is unlocked before the entry is erased, while the iterator still gives its key.
  unlock(rowOffset(row.key().first, row.key().second));
  rows_.erase(row);
}

void RecordLocks::beginTransaction() {
  inTransaction_ = true;
}

void RecordLocks::holdRowsAsOne() {
  // This runs only inside a transaction, once the row count reaches nextTry_; with a threshold n,
  // it tries at n, 2n, 4n rows and so on.
  if (!inTransaction_ || rowRangeHeld_ || rows_.size() < nextTry_) return;
  // Our own row locks merge into the range; another process's row refuses it.
  rowRangeHeld_ = tryLock(qint64(kRowBase), F_WRLCK, qint64(kRowSpan));
  if (!rowRangeHeld_) nextTry_ *= 2;  // tried again as rows double: the tries cost no more than the rows
}

void RecordLocks::releaseRowRange() {
  // Unlocking the whole area would also drop the bytes of rows that live owners still hold, so
  // their offsets are collected and only the gaps between them are unlocked; rows of the
  // transaction owner are simply forgotten.
  QVector<qint64> held;
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (*it == transactionOwner()) {
      it = rows_.erase(it);
    } else {
      held.append(rowOffset(it.key().first, it.key().second));
      ++it;
    }
  }
  // With held offsets at base+5 and base+9, the loop unlocks [base, base+5) and [base+6, base+9),
  // and the tail unlocks from base+10 to the end. A duplicate offset yields no empty range.
  std::sort(held.begin(), held.end());
  qint64 from = qint64(kRowBase);
  for (const qint64 offset : held) {
    if (offset > from) unlock(from, offset - from);
    from = offset + 1;
  }
  unlock(from, qint64(kRowBase + kRowSpan) - from);
  rowRangeHeld_ = false;
}

void RecordLocks::endTransaction() {
  inTransaction_ = false;
  // The threshold is reset so that each transaction starts counting afresh.
  nextTry_ = kRowsHeldAsOne;
  if (rowRangeHeld_) {
    // The range release also drops the transaction's rows, so the per-row loop is skipped.
    releaseRowRange();
    return;
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (*it == transactionOwner()) {
      unlock(rowOffset(it.key().first, it.key().second));
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RecordLocks::holdsRow(const QString &table, qint64 rowId, Owner owner) const {
  const auto it = rows_.constFind(RowKey{tableKey(table), rowId});
  // This needs the exact owner, so a row passed to the transaction owner no longer counts for the
  // owner that locked it.
  return it != rows_.cend() && *it == owner;
}

// A shared open takes a read lock on the table's byte and an exclusive open takes a write lock;
// other processes conflict in the file, while owners in this process are checked against tables_.
void RecordLocks::openTable(const QString &table, bool exclusive, Owner owner) {
  const QString key = tableKey(table);
  const auto refuse = [&] {
    throw DbError(ErrorCode::TableInUse,
                  QStringLiteral("Table %1 is in use%2").arg(tableBaseName(table),
                                                              exclusive ? QStringLiteral(" and cannot be opened exclusively")
                                                                        : QStringLiteral(" exclusively by another user")));
  };
  auto it = tables_.find(key);
  if (it != tables_.end()) {
    TableUse &use = *it;
    const bool onlyOwner = use.owners.size() == 1 && use.owners.contains(owner);
    // A shared open needs an existing use that is shared, and an exclusive open needs an exclusive
    // use held only by the same owner. If owner A opened shared, an exclusive open by A or by B is
    // refused.
    if (exclusive != use.exclusive || (exclusive && !onlyOwner)) refuse();
    // Opens are counted per owner, so each open needs a matching closeTable.
    ++use.owners[owner];
    return;
  }
  // Only the first open in this process touches the file, and it is refused if another process
  // holds a conflicting lock.
  if (!tryLock(tableOffset(table), exclusive ? F_WRLCK : F_RDLCK)) refuse();
  TableUse use;
  use.exclusive = exclusive;
  use.owners.insert(owner, 1);
  tables_.insert(key, use);
}

void RecordLocks::closeTable(const QString &table, Owner owner) {
  const QString key = tableKey(table);
  auto it = tables_.find(key);
  if (it == tables_.end()) return;
  auto owned = it->owners.find(owner);
  if (owned == it->owners.end()) return;
  // The owner leaves only at its last close, and the byte is unlocked only when the last owner
  // leaves.
  if (--*owned > 0) return;
  it->owners.erase(owned);
  if (it->owners.isEmpty()) {
    tables_.erase(it);
    unlock(tableOffset(table));
  }
}

// Drops everything the owner holds, whatever its open counts. Its rows pass to the transaction
// owner inside a transaction and are unlocked otherwise; a table's byte is unlocked once no owner
// is left.
void RecordLocks::releaseAll(Owner owner) {
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (*it != owner) {
      ++it;
    } else if (inTransaction_) {
      *it++ = transactionOwner();
    } else {
      unlock(rowOffset(it.key().first, it.key().second));
      it = rows_.erase(it);
    }
  }
  for (auto it = tables_.begin(); it != tables_.end();) {
    it->owners.remove(owner);
    if (it->owners.isEmpty()) {
      unlock(tableOffset(it.key()));
      it = tables_.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace quenda::db
