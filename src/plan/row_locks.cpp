#include "plan/row_locks.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"

namespace quenda::plan {

RowLockSet::~RowLockSet() {
  if (!connection_.isConnected()) return;
  for (const Held &h : held_) connection_.locks().unlockRow(h.table, h.rowId, h.owner);
}

void RowLockSet::lock(const QString &table, qint64 rowId, Owner owner) {
  db::RecordLocks &locks = connection_.locks();
  if (locks.holdsRow(table, rowId, owner)) return;
  locks.lockRow(table, rowId, owner);
  held_.append({table, rowId, owner});
}

QVector<qint64> RowLockSet::lockWhere(const QString &table, const QString &column,
                                      const QVariant &value, Owner owner) {
  const QVector<qint64> ids = rowIdsWhere(connection_, table, column, value);
  for (qint64 id : ids) lock(table, id, owner);
  return ids;
}

QVector<qint64> rowIdsWhere(db::Connection &connection, const QString &table,
                            const QString &column, const QVariant &value) {
  db::Statement select = connection.prepare(
      QString("SELECT %1 FROM %2 WHERE %3 = ?")
          .arg(db::quoteIdentifier(db::kRowIdColumn), db::quoteIdentifier(db::tableBaseName(table)),
               db::quoteIdentifier(column)));
  select.bind(1, value);
  QVector<qint64> ids;
  while (select.step()) ids.append(select.value(0).toLongLong());
  return ids;
}

} // namespace quenda::plan
