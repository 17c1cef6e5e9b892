/*
 * Times the logging of one test sheet against a plant built for the purpose. SheetPlant builds on
 * the shipped databases: in one plant transaction it adds surveillance S1, and for each pump a
 * component, one exam, its earlier tests and one surveillance step. newSheet then adds an unlogged
 * sheet of S1 before each timed call. logSheets opens the tables and builds a SheetLogging whose
 * lock and edit callbacks always succeed. It times only LogTestSheet, with the sheet setup paused.
 */
#pragma once
#include "bench/shipped_databases.h"
#include "datasheets/sheet_logging.h"
#include "datasheets/test_sheet_tables.h"
#include "db/table.h"
#include "db/transaction.h"
#include <benchmark/benchmark.h>
#include <QDate>

// Number of pumps, and so of exams, steps and answered rows on each new sheet.
inline constexpr int kSheetRows = 200;
// History rows per exam, dated 30 days apart from 2000-01-01.
inline constexpr int kEarlierTests = 50;

// A plant of 200 pumps, each with one exam of 50 earlier tests and one step of surveillance
// OP-1; newSheet() adds a sheet of OP-1 with every row answered.
struct SheetPlant : ShippedDatabases {
  // Row id of the sheet newSheet added last; it ties that sheet's data rows to it.
  int sheetNo = 0;

  SheetPlant() {
    // All 1 + 200 × 53 inserts commit together when t.commit() is reached.
    quenda::db::Transaction t(plant);
    plant.exec("INSERT INTO SURVEILLANCE (SURV_ID, Procedure, Revision_Number) VALUES ('S1', 'OP-1', '1')");
    const QDate start(2000, 1, 1);
    for (int i = 0; i < kSheetRows; ++i) {
      // Five digits, zero-padded: i = 7 gives component C00007, component number P-C00007, and
      // exam E00007.
      const QString comp = QString("C%1").arg(i, 5, 10, QChar('0')), exam = QString("E%1").arg(i, 5, 10, QChar('0'));
      plant.exec("INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, Removed) VALUES (?, 'P', ?, 0)",
                 {comp, "P-" + comp});
      plant.exec("INSERT INTO EXAMS (EXAM_ID, COMP_ID, SeqNo, Test_Type, Reference_Type, Reference_Value, Status, "
                 "UR_Flag, UR_Multiplier, UR_Limit, UA_Flag, UA_Multiplier, UA_Limit, TF_Count, TF_DM, Archived) "
                 "VALUES (?, ?, 1, 1, 1, 100, 'N', 1, 1.2, 120, 1, 1.1, 110, 3, 'M', 0)",
                 {exam, comp});
      // Test k is dated start + 30k days and measures 90 + k % 7, so the values cycle through 90
      // to 96; k = 1 gives 2000-01-31 and 91.
      for (int k = 0; k < kEarlierTests; ++k)
        plant.exec("INSERT INTO HISTORY (REC_ID, EXAM_ID, COMP_ID, Test_Date, Measured_Value, Test_Type, "
                   "UR_Limit, UA_Limit, Status) VALUES (?, ?, ?, ?, ?, 1, 120, 110, 'N')",
                   {QString("H%1-%2").arg(i).arg(k), exam, comp, start.addDays(30 * k).toString(Qt::ISODate),
                    90 + k % 7});
      // SeqNo and Step_Number both run from 1 to 200, following the pump's index.
      plant.exec("INSERT INTO SURVEILLANCE_STEPS (REC_ID, SURV_ID, EXAM_ID, SeqNo, Step_Number) VALUES (?, 'S1', ?, ?, ?)",
                 {"R" + exam, exam, i + 1, QString::number(i + 1)});
    }
    t.commit();
  }

  // A new sheet with every row answered and one more left empty.
  void newSheet() {
    quenda::db::Transaction t(plant);
    plant.exec("INSERT INTO TestSheet (SURV_ID, Logged) VALUES ('S1', 0)");
    // The new sheet's row id is read right after its insert, inside the same transaction, so the
    // data rows below can point at it.
    sheetNo = int(plant.lastInsertRowId());
    // One row per step joined to its exam, so 200 rows. Each is answered 101 on 2010-01-01, with
    // the same 120/110 limits as the exams.
    plant.exec("INSERT INTO TESTSHEET_DATA (SheetNo, SURV_ID, SeqNo, Step_Number, EXAM_ID, COMP_ID, Test_Type, "
               "UR_Flag, UA_Flag, UR_Limit, UA_Limit, Test_MV, Test_Value, Test_Date) "
               "SELECT ?, 'S1', s.SeqNo, s.Step_Number, e.EXAM_ID, e.COMP_ID, 1, 1, 1, 120, 110, '101', 101, "
               "'2010-01-01' FROM SURVEILLANCE_STEPS s JOIN EXAMS e ON e.EXAM_ID = s.EXAM_ID",
               {sheetNo});
    plant.exec("INSERT INTO TESTSHEET_DATA (SheetNo, SURV_ID, SeqNo, Step_Number) VALUES (?, 'S1', 999, 'X')",
               {sheetNo});
    t.commit();
  }
};

// Logs a new sheet of the plant each iteration, as the data module does.
inline void logSheets(benchmark::State &state) {
  using namespace quenda;
  // Built once per benchmark run, outside the timed loop.
  SheetPlant f;
  db::Table sheets(f.plant, "TestSheet"), rows(f.plant, "TESTSHEET_DATA"), survLookup(f.plant, "SURVEILLANCE"),
      edLookup(f.ops, "EXAMDEFINITION"), compLookup(f.plant, "COMPONENTS");
  sheets.setIndexName("PRIMARY");
  SetupTestSheetTables({sheets, rows, survLookup, edLookup, compLookup});
  // Only these two tables are opened here.
  for (db::Dataset *d : std::initializer_list<db::Dataset *>{&survLookup, &sheets}) d->open();
  // The callbacks run the action or edit at once and report success, so no lock wait or prompt
  // enters the timing.
  const SheetLogging logging{
      .plant = f.plant,
      .sheets = sheets,
      .userName = "BENCH",
      .tryLocked = [](const std::function<void()> &action) { return action(), true; },
      .tryEdit = [](db::Dataset &d) { return d.edit(), true; },
  };
  for (auto _ : state) {
    // Making the sheet and positioning on it are left out of the measured time.
    state.PauseTiming();
    f.newSheet();
    sheets.refresh();
    // Leaves sheets on the last record in PRIMARY index order, which is the record LogTestSheet
    // reads through logging.sheets.
    sheets.last();
    state.ResumeTiming();
    // Any result other than Logged marks the run as failed.
    if (LogTestSheet(logging) != SheetLogResult::Logged) state.SkipWithError("not logged");
  }
}
