#include "datasheets/sheet_creation.h"
#include "db/table.h"
#include "db/transaction.h"

namespace quenda {

void FillNewSheetRows(db::Table &rows, const QDate &testDate, const QString &remarks) {
  rows.refresh();
  if (!testDate.isNull() || !remarks.isEmpty()) {
    rows.disableControls();
    try {
      db::Transaction transaction(rows.connection());
      for (rows.first(); !rows.eof(); rows.next()) {
        rows.edit();
        if (!testDate.isNull()) rows.fieldByName("Test_Date").setValue(testDate);
        if (!remarks.isEmpty()) rows.fieldByName("Remarks").setValue(remarks);
        rows.post();
      }
      transaction.commit();
    } catch (...) {
      if (rows.isEditing()) rows.cancel();
      rows.enableControls();
      rows.refresh();
      throw;
    }
    rows.enableControls();
    rows.refresh();
  }
  rows.first();
}

} // namespace quenda
