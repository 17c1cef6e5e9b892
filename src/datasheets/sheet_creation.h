#pragma once
#include <QDate>
#include <QString>

namespace quenda {

namespace db {
class Table;
}

// Gives every row of the rows' current sheet the common test date (unless null) and remarks
// (unless empty), with the rows' controls quiet meanwhile, and goes to the first row. The
// rows are written in one transaction: all of them get the values, or none.
void FillNewSheetRows(db::Table &rows, const QDate &testDate, const QString &remarks);

} // namespace quenda
