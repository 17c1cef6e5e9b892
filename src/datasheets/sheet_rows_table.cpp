#include "datasheets/sheet_rows_table.h"
#include "datasheets/sheet_logging.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/record_locks.h"
#include "db/transaction.h"

namespace quenda {

void RequireSheetOpen(db::Connection &plant, int sheetNo) {
  db::Statement s = plant.prepare("SELECT Logged FROM TestSheet WHERE SheetNo = ?", "Checking Data Sheet");
  s.bindAll({sheetNo});
  if (!s.step()) throw SheetNotOpen(QString(kSheetGoneMessage).arg(sheetNo).toStdString());
  if (s.value(0).toBool()) throw SheetNotOpen(QString(kSheetAlreadyLoggedMessage).arg(sheetNo).toStdString());
}

void RequireSheetRowsFree(db::Connection &plant, int sheetNo) {
  db::Statement s = plant.prepare(
      QString("SELECT %1 FROM TESTSHEET_DATA WHERE SheetNo = ?").arg(db::quoteIdentifier(db::kRowIdColumn)),
      "Checking Data Sheet");
  s.bindAll({sheetNo});
  QVector<qint64> rowIds;
  while (s.step()) rowIds.append(s.value(0).toLongLong());
  plant.locks().requireRowsFree("TESTSHEET_DATA", rowIds);
}

qint64 SheetRowsTable::writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                                   const QBitArray &changed) {
  db::Transaction transaction(connection());
  qint64 id = 0;
  try {
    RequireSheetOpen(connection(), fieldByName("SheetNo").asInteger());
    id = db::Table::writeRecord(isNew, rowId, values, changed);
  } catch (...) {
    // The row is written by one statement, all or nothing: a refusal has written nothing, and
    // ending without a rollback spares every other dataset of the connection a re-read.
    try {
      transaction.commit();
    } catch (...) {
      // The guard rolls back instead; the refusal is what the user must see.
    }
    throw;
  }
  transaction.commit();
  return id;
}

} // namespace quenda
