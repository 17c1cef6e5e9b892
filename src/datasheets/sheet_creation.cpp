/*
 * Stamps the rows of a new sheet with a test date and remarks in one transaction. FillNewSheetRows
 * stamps only when there is something to write, with controls off during the loop. It refreshes
 * afterwards on success or failure and leaves the cursor on the first row.
 */
#include "datasheets/sheet_creation.h"
#include "db/controls_off.h"
#include "db/table.h"
#include "db/transaction.h"

namespace quenda {

namespace {

// All rows or none: a failure leaves no row half-stamped and none in edit.
void stampRows(db::Table &rows, const QDate &testDate, const QString &remarks) {
  try {
    db::Transaction transaction(rows.connection());
    for (rows.first(); !rows.eof(); rows.next()) {
      rows.edit();
      // An empty date or empty remarks leaves that column as each row already holds it.
      if (!testDate.isNull()) rows.fieldByName("Test_Date").setValue(testDate);
      if (!remarks.isEmpty()) rows.fieldByName("Remarks").setValue(remarks);
      rows.post();
    }
    transaction.commit();
  } catch (...) {
    if (rows.isEditing()) rows.cancel();
    throw;
  }
}

} // namespace

void FillNewSheetRows(db::Table &rows, const QDate &testDate, const QString &remarks) {
  rows.refresh();
  if (!testDate.isNull() || !remarks.isEmpty()) {
    try {
      const db::ControlsOff quiet{&rows};
      stampRows(rows, testDate, remarks);
    } catch (...) {
      rows.refresh();
      throw;
    }
    rows.refresh();
  }
  rows.first();
}

} // namespace quenda
