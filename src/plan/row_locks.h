#pragma once
#include <QString>
#include <QVector>
#include <utility>

namespace quenda::db {
class Connection;
}

namespace quenda::plan {

// Record locks that an all-or-nothing operation takes on the rows it is about to change, held
// until the object goes (after the operation's transaction has committed or rolled back), so
// no other workstation can change a row in between. Locking a row held elsewhere throws the
// engine's record-locked error.
//
// A row is locked in the name of the data module's dataset that shows its table, so a row
// that dataset already holds (say, posted earlier in the same outer transaction) counts as
// ours; such a row stays held by the dataset afterwards.
class RowLockSet {
public:
  explicit RowLockSet(db::Connection &connection) : connection_(connection) {}
  ~RowLockSet();
  RowLockSet(const RowLockSet &) = delete;
  RowLockSet &operator=(const RowLockSet &) = delete;

  using Owner = const void *;

  void lock(const QString &table, qint64 rowId, Owner owner);
  // Locks every row of table whose column equals value; returns their identities.
  QVector<qint64> lockWhere(const QString &table, const QString &column, const QVariant &value, Owner owner);

private:
  struct Held {
    QString table;
    qint64 rowId;
    Owner owner;
  };
  db::Connection &connection_;
  QVector<Held> held_;
};

// The identities of the rows of table whose column equals value.
QVector<qint64> rowIdsWhere(db::Connection &connection, const QString &table,
                            const QString &column, const QVariant &value);

} // namespace quenda::plan
