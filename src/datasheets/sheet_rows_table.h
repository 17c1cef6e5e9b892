#pragma once
#include "db/table.h"
#include <stdexcept>

namespace quenda {

// Refuses a write into the rows of a sheet that is no longer open.
class SheetNotOpen : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The text when the sheet was erased meanwhile.
inline constexpr char kSheetGoneMessage[] = "Data Sheet %1 has been deleted by another user.";

// Throws SheetNotOpen when sheet sheetNo has been logged (or is gone). Call it inside the
// transaction that writes the sheet's rows: a sheet logged by another workstation a moment
// earlier is then seen, and none can be logged until the write is committed.
void RequireSheetOpen(db::Connection &plant, int sheetNo);

// Refuses (DbError RecordLocked) when another workstation holds a row of sheet sheetNo,
// answered or not; call it inside the transaction that changes or deletes them.
void RequireSheetRowsFree(db::Connection &plant, int sheetNo);

// The rows of the data sheets. Every post checks, in the same transaction as its write, that
// the row's sheet is still open: a sheet another workstation has just logged keeps exactly
// the values its history holds.
class SheetRowsTable : public db::Table {
public:
  using db::Table::Table;

protected:
  qint64 writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                     const QBitArray &changed) override;
};

} // namespace quenda
