#pragma once
#include <QString>

namespace quenda {

namespace db {
class Table;
}

// The datasets of the data sheets: the sheets, their rows (a detail of the sheets) and the
// look-up tables of the surveillances, exam definitions and components.
struct TestSheetTables {
  db::Table &sheets;
  db::Table &rows;
  db::Table &surveillanceLookup;
  db::Table &examDefinitionLookup;
  db::Table &componentLookup;
};

// Gives the tables their look-up and calculated fields, titles and display formats, and the
// rules that run while a sheet is edited: a new sheet starts open, rows come only from a new
// sheet's steps, and a typed result sets the value and its status at once. Call once, while
// the tables are closed.
void SetupTestSheetTables(const TestSheetTables &tables);

// The sheet filter of the open (logged false) or the logged sheets.
QString TestSheetViewFilter(bool logged);

// The typed result of the rows' current row as the sheet shows it.
QString TestMVDisplayText(const db::Table &rows);

} // namespace quenda
