// Backup and restore of a data folder against the same files zipped and unzipped with the
// zip library alone (same bytes compressed, no snapshot, checksums, checks or swap).
#include "admin/db_backup.h"
#include "admin/db_restore.h"
#include "bench_database.h"
#include "storage/structure_check.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

namespace {

constexpr int kHistoryRows = 200000;

// A data folder: the operations database and one plant/unit with the history rows.
struct BenchDataFolder {
  QTemporaryDir dir;
  QString data = dir.path() + "/Data/";

  BenchDataFolder() {
    QDir().mkpath(data + "~ABC1");
    // Restore takes only databases exactly as the shipped structure files make them.
    quenda::storage::VerifyStructure(data, QUENDA_SOURCE_DIR "/install/Quenda.ads", true, "Local");
    quenda::storage::VerifyStructure(data + "~ABC1/", QUENDA_SOURCE_DIR "/install/QuendaPlant.ads", true, "Local");
    quenda::db::Connection ops;
    ops.setPath(data);
    ops.connectDatabase();
    ops.exec("INSERT INTO QUENDAPS (USERNAME, PASSWORD) VALUES ('JSMITH', 'hash')");
    quenda::db::Connection plant;
    plant.setPath(data + "~ABC1/");
    plant.connectDatabase();
    insertRows(plant, "INSERT INTO HISTORY (COMP_ID, EXAM_ID, Test_Date, Measured_Value, Status, Notes) VALUES (?, ?, ?, ?, ?, ?)",
               kHistoryRows, [](int i) {
                 return QVariantList{QString("P-%1").arg(i % 2000, 5, 10, QChar('0')), QString("EX%1").arg(i % 37),
                                     QString("20%1-%2-%3").arg(10 + i % 14).arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')),
                                     i * 0.25, i % 5 ? "N" : "A", QString("Reading %1 within limits").arg(i)};
               });
  }
};

void backupRestoreOurs(benchmark::State &state) {
  BenchDataFolder folder;
  const QString archive = folder.dir.path() + "/b.qbk";
  const QString target = folder.dir.path() + "/Restored/";
  QDir().mkpath(target);
  for (auto _ : state) {
    quenda::BackupDataFolder(folder.data, archive, nullptr);
    quenda::RestoreDataFolder(archive, target, QUENDA_SOURCE_DIR "/install/", nullptr);
  }
}

// The same database files into a zip and back out, with the zip library alone.
void backupRestoreBaseline(benchmark::State &state) {
  BenchDataFolder folder;
  const QString archive = folder.dir.path() + "/b.zip";
  const QString target = folder.dir.path() + "/Restored/";
  const QStringList files = {"quenda.db", "~ABC1/quenda.db"};
  for (auto _ : state) {
    QFile::remove(archive);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
    for (const QString &name : files)
      zip_file_add(zip, name.toUtf8().constData(),
                   zip_source_file(zip, QFile::encodeName(folder.data + name).constData(), 0, -1), 0);
    if (zip_close(zip) < 0) state.SkipWithError("zip failed");

    QDir(target).removeRecursively();
    zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    for (const QString &name : files) {
      QDir().mkpath(QFileInfo(target + name).absolutePath());
      QFile out(target + name);
      out.open(QIODevice::WriteOnly);
      zip_file_t *in = zip_fopen(zip, name.toUtf8().constData(), 0);
      char buffer[1 << 16];
      for (zip_int64_t n; (n = zip_fread(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n);
      zip_fclose(in);
    }
    zip_discard(zip);
  }
}

} // namespace

BENCHMARK(backupRestoreOurs)->Name("backup_restore/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(backupRestoreBaseline)->Name("backup_restore/baseline")->Iterations(3)->Unit(benchmark::kMillisecond);
