/*
 * Checks that rows are free of record locks before a change, and finds the identities of the rows
 * to check by one column's value.
 */
#include "plan/row_locks.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"

namespace quenda::plan {

void RequireRowsFree(db::Connection &connection, const QString &table, const QVector<qint64> &rowIds) {
  connection.locks().requireRowsFree(table, rowIds);
}

QVector<qint64> rowIdsWhere(db::Connection &connection, const QString &table, const QString &column,
                            const QVariant &value) {
  // The identity column and the table's base name are quoted; the value is bound, and no match
  // gives an empty list.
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
