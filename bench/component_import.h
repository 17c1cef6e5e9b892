/*
 * Builds 10 000 component rows, writes them to a CSV file and times importing that file through
 * the batch tool. The header row and every component row are turned into text with cli::CsvLine
 * and written once, before timing. Each iteration then imports the file into the folder's session
 * and fails the run unless it reports exactly kComponents rows. Outside timing, it deletes the
 * rows and refreshes the components table, so every import starts from an empty table.
 */
#pragma once
// 10 000 components of a CSV file, and their import through the batch tool.
#include "bench/transfer_plant.h"
#include "cli/importer.h"
#include "cli/transfer_kinds.h"
#include "shell/data_module.h"
#include <benchmark/benchmark.h>

inline constexpr int kComponents = 10000;

inline QList<QStringList> componentRows() {
  QList<QStringList> rows;
  for (int i = 0; i < kComponents; ++i)
    rows << QStringList{i % 2 ? "V" : "P", QString("C-%1").arg(i, 5, 10, QChar('0')), "RHR", "2", "A",
                        QString("Component %1, train %2").arg(i).arg(i % 2 ? "B" : "A"), i % 2 ? "" : "1200.5", "false"};
  return rows;
}
inline const QStringList kComponentColumns = {"RECORD_TYPE", "Component_Number", "System", "ASME_Class",
                                             "IST_Category", "Description", "P_GPM", "Removed"};

// Imports the components through the batch tool's import each iteration, then empties the
// table again.
inline void importComponents(benchmark::State &state) {
  using namespace quenda;
  BenchDataFolder folder;
  QFile file(folder.file("components"));
  file.open(QIODevice::WriteOnly);
  QString text = cli::CsvLine(kComponentColumns);
  for (const QStringList &row : componentRows()) text += cli::CsvLine(row);
  file.write(text.toUtf8());
  file.close();
  auto session = folder.session();
  const cli::TransferKind &kind = *cli::FindTransferKind("components");
  for (auto _ : state) {
    if (cli::ImportFile(*session, kind, folder.file("components"), {}) != kComponents)
      state.SkipWithError("import failed");
    state.PauseTiming();
    session->dm().adcPlant.exec("DELETE FROM COMPONENTS");
    session->dm().tblComponents.refresh();
    state.ResumeTiming();
  }
}
