#pragma once
#include <QMap>
#include <QString>

namespace quenda::cli {

// The files of the sample plant, by kind ("examdefs", ..., "history", and "sheet" for the
// results entered on its open data sheet): pumps and valves with their exams, years of
// quarterly tests with alerts, a baseline reset and a degrading pump, two surveillances.
// The same seed gives the same files.
struct DemoPlant {
  QMap<QString, QString> files;
  QString sheetProcedure;  // the surveillance of the open sheet
  QString sheetDate;       // its test date
};

DemoPlant MakeDemoPlant(unsigned seed);

} // namespace quenda::cli
