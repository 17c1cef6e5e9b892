// The other workstation of the crash test: it logs a sheet of a plant/unit folder and, with
// the second answered row's test in the history, says "ready" and waits to be killed.
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/connection.h"
#include "db/table.h"
#include <QCoreApplication>
#include <cstring>
#include <iostream>
#include <sqlite3.h>
#include <string>

using namespace quenda;

namespace {

int testsWritten = 0;

void waitWhenSecondTestIsIn(void *, int operation, const char *, const char *table, sqlite3_int64) {
  if (operation != SQLITE_INSERT || std::strcmp(table, "HISTORY") != 0 || ++testsWritten != 2) return;
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  db::Connection plant;
  plant.setPath(QString::fromLocal8Bit(argv[1]));
  plant.connectDatabase();
  db::Table sheets(plant, "TestSheet.adt"), rows(plant, "TESTSHEET_DATA.ADT"), surveillances(plant, "SURVEILLANCE.ADT"),
      definitions(plant, "SURVEILLANCE.ADT"), lookupComponents(plant, "COMPONENTS.adt");
  SetupTestSheetTables({sheets, rows, surveillances, definitions, lookupComponents});
  for (db::Table *t : {&surveillances, &sheets}) t->open();
  if (!sheets.locate("SheetNo", QString::fromLocal8Bit(argv[2]).toInt())) return 3;

  sqlite3_update_hook(plant.handle(), waitWhenSecondTestIsIn, nullptr);
  const SheetLogging logging{
      .plant = plant,
      .sheets = sheets,
      .userName = "CHILD",
      .tryLocked = [](const std::function<void()> &action) { return action(), true; },
      .tryEdit = [](db::Dataset &d) { return d.edit(), true; },
  };
  LogTestSheet(logging);
  return 0;
}
