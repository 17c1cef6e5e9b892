#include "plan/row_locks.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"

namespace quenda::plan {

void RequireRowsFree(db::Connection &connection, const QString &table, const QVector<qint64> &rowIds) {
  db::RecordLocks &locks = connection.locks();
  const char check = 0;  // the owner of the passing locks
  for (qint64 id : rowIds) {
    locks.lockRow(table, id, &check);
    locks.unlockRow(table, id, &check);
  }
}

QVector<qint64> rowIdsWhere(db::Connection &connection, const QString &table, const QString &column,
                            const QVariant &value) {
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
