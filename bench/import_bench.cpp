// import_components: 10 000 components from a CSV file through the batch tool's import (the
// component rules of the data module, one transaction) vs the same rows inserted by one
// prepared SQLite statement in one transaction.
#include "bench/bench_database.h"
#include "bench/transfer_plant.h"
#include "cli/importer.h"
#include "cli/transfer_kinds.h"
#include "shell/data_module.h"
#include "storage/structure_check.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace quenda;

namespace {

constexpr int kComponents = 10000;

QList<QStringList> componentRows() {
  QList<QStringList> rows;
  for (int i = 0; i < kComponents; ++i)
    rows << QStringList{i % 2 ? "V" : "P", QString("C-%1").arg(i, 5, 10, QChar('0')), "RHR", "2", "A",
                        QString("Component %1, train %2").arg(i).arg(i % 2 ? "B" : "A"), i % 2 ? "" : "1200.5", "false"};
  return rows;
}
const QStringList kColumns = {"RECORD_TYPE", "Component_Number", "System", "ASME_Class", "IST_Category", "Description",
                              "P_GPM", "Removed"};

void ours(benchmark::State &state) {
  BenchDataFolder folder;
  QFile file(folder.file("components"));
  file.open(QIODevice::WriteOnly);
  QString text = cli::CsvLine(kColumns);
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

void baseline(benchmark::State &state) {
  QTemporaryDir dir;
  storage::VerifyStructure(dir.path() + "/", benchProgramFolder() + "QuendaPlant.ads", true, "Local");
  db::Connection plant;
  plant.setPath(dir.path());
  plant.connectDatabase();
  const QList<QStringList> rows = componentRows();
  for (auto _ : state) {
    plant.begin();
    db::Statement insert = plant.prepare(
        "INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, ASME_Class, IST_Category, "
        "Description, P_GPM, Removed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int n = 0;
    for (const QStringList &r : rows) {
      insert.bindAll({QString("K%1").arg(n++, 14, 10, QChar('0')), r[0], r[1], r[2], r[3], r[4], r[5],
                      r[6].isEmpty() ? QVariant() : QVariant(r[6].toDouble()), r[7] == "true"});
      insert.exec();
    }
    plant.commit();
    state.PauseTiming();
    plant.exec("DELETE FROM COMPONENTS");
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(ours)->Name("import_components/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(baseline)->Name("import_components/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
