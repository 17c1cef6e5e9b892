// import_components: 10 000 components from a CSV file through the batch tool's import (the
// component rules of the data module, one transaction) vs the same rows inserted by one
// prepared SQLite statement in one transaction.
#include "bench/bench_database.h"
#include "bench/component_import.h"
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

BENCHMARK(importComponents)->Name("import_components/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(baseline)->Name("import_components/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
