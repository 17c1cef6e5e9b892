// The other workstation of the crash test: it logs a sheet of a plant/unit folder and, with
// the first answered row in the history and the second under way, says "ready" and waits to
// be killed. The plan's part is reduced to writing the history row, which is all the test
// needs to see undone.
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/connection.h"
#include "db/table.h"
#include <QCoreApplication>
#include <iostream>
#include <string>

using namespace quenda;

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  db::Connection plant;
  plant.setPath(QString::fromLocal8Bit(argv[1]));
  plant.connectDatabase();
  db::Table sheets(plant, "TestSheet.adt"), rows(plant, "TESTSHEET_DATA.ADT"), surveillances(plant, "SURVEILLANCE.ADT"),
      definitions(plant, "SURVEILLANCE.ADT"), lookupComponents(plant, "COMPONENTS.adt");
  SetupTestSheetTables({sheets, rows, surveillances, definitions, lookupComponents});
  db::Table components(plant, "COMPONENTS.adt"), exams(plant, "EXAMS.adt"), history(plant, "HISTORY.adt");
  db::DataSource componentSource(&components), examSource(&exams);
  exams.setIndexName("BYSEQNO");
  exams.setMasterSource(&componentSource);
  exams.setMasterFields("COMP_ID");
  history.setIndexName("BYDATE");
  history.setMasterSource(&examSource);
  history.setMasterFields("EXAM_ID");
  for (db::Table *t : {&surveillances, &sheets, &components, &exams, &history}) t->open();
  if (!sheets.locate("SheetNo", QString::fromLocal8Bit(argv[2]).toInt())) return 3;

  int written = 0;
  const SheetLogging logging{
      .plant = plant, .sheets = sheets, .components = components, .exams = exams, .history = history,
      .reachAllComponents = [](bool) {},
      .insertHistory = [&] {
        history.append();
        history.fieldByName("REC_ID").setValue(QString("CHILD%1").arg(++written));
        history.fieldByName("COMP_ID").setValue(components.fieldByName("COMP_ID").asString());
      },
      .recalcExamStatus = [&](bool) {
        if (written == 2) {
          std::cout << "ready" << std::endl;
          std::string line;
          while (std::getline(std::cin, line)) {
          }
        }
        return true;
      },
      .tryEdit = [](db::Dataset &d) { d.edit(); return true; },
      .stamp = [](db::Dataset &) {},
  };
  LogTestSheet(logging);
  return 0;
}
