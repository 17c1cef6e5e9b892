/*
 * Restores a data folder from a backup archive in three stages: check the archive, extract it into
 * a staging folder, then swap the staging folder in. openArchive and checkEntries validate the zip
 * against its manifest before anything is written, mapping each archive index to its expected
 * path, size and SHA-256. extractEntry streams each file to a new file and verifies its size and
 * hash, then every extracted database is checked for integrity and exact structure. Any failure
 * before the swap removes the staging folder and rethrows. The optional afterStep callback is told
 * each step by name.
 */
#include "admin/db_restore.h"
#include "admin/archive_entries.h"
#include "admin/archive_progress.h"
#include "admin/backup_manifest.h"
#include "admin/db_backup.h"
#include "base/folder_swap.h"
#include "base/path_helpers.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "storage/exact_structure.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace quenda {

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// An upper limit on the manifest's size, since readEntry loads it whole into memory.
constexpr zip_uint64_t kMaxManifestSize = 16 * 1024 * 1024;

// Reads exactly size bytes, and a short read counts as damage. The caller passes the size reported
// by zip_stat.
QByteArray readEntry(zip_t *zip, zip_uint64_t index, zip_uint64_t size) {
  ZipFile file(zip_fopen_index(zip, index, 0));
  if (!file) fail("The backup file is damaged.");
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  if (zip_fread(file.get(), data.data(), size) != zip_int64_t(size)) fail("The backup file is damaged.");
  return data;
}

// The label shown on the progress line. Any method other than store or deflate gets the generic
// name.
QString methodName(zip_int32_t method) {
  switch (method) {
  case ZIP_CM_STORE: return "Stored";
  case ZIP_CM_DEFLATE: return "Deflated";
  default: return "Compressed";
  }
}

// Flushes a file or folder to disk. A path that cannot be opened is skipped, and fsync's result is
// not checked here.
void syncPath(const QString &path, bool folder) {
  const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes one entry to a new file below staging, comparing its size and checksum with the
// manifest's as it goes.
void extractEntry(zip_t *zip, zip_uint64_t index, const zip_stat_t &stat, const ManifestEntry &expected,
                  const QString &staging, QSet<QString> &folders, ArchiveProgress *progress) {
  const QString target = staging + expected.path;
  const QString parent = QFileInfo(target).absolutePath();
  if (!QDir().mkpath(parent)) fail(QString("Unable to create the folder [%1].").arg(parent));
  // Records every folder from the entry's parent up to staging so they can be synced later. The
  // loop stops at staging, or once the path is shorter than it. Example: for entry
  // "~P/Photos/a.jpg" it records S/~P/Photos, S/~P and then S.
  for (QString f = parent; f.size() >= staging.size(); f = QFileInfo(f).absolutePath()) {
    folders.insert(f);
    if (QDir(f) == QDir(staging)) break;
  }
  ZipFile in(zip_fopen_index(zip, index, 0));
  if (!in) fail(QString("Unable to read [%1] from the backup.").arg(expected.path));
  // O_EXCL and O_NOFOLLOW refuse an existing file or link at the target, so no two entries write
  // the same file and nothing is written through a link.
  const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) fail(QString("Unable to create [%1].").arg(target));
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 total = 0;
  char buffer[1 << 16];
  const QString action = methodName(stat.comp_method) + "  ";
  for (;;) {
    // Cancellation is checked before each 64 KiB read. The partial file is left for the caller,
    // which removes the whole staging folder.
    if (progress && progress->cancelled()) {
      ::close(out);
      throw ArchiveCancelled();
    }
    const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
    if (n < 0) {
      ::close(out);
      fail(QString("[%1] in the backup is damaged.").arg(expected.path));
    }
    if (n == 0) break;
    // This loops because write may accept fewer bytes than asked.
    for (zip_int64_t written = 0; written < n;) {
      const ssize_t w = ::write(out, buffer + written, size_t(n - written));
      if (w < 0) {
        const int error = errno;
        ::close(out);
        fail(QString("Unable to write [%1]: %2").arg(target, QString::fromLocal8Bit(strerror(error))));
      }
      written += w;
    }
    // The hash and the running total cover exactly the bytes written.
    hash.addData(QByteArrayView(buffer, qsizetype(n)));
    total += n;
    // Shown as a percentage of the manifest size. An empty entry reports no progress, which avoids
    // dividing by zero.
    if (progress && expected.size > 0) progress->itemProgress(action, expected.path, int(total * 100 / expected.size));
  }
  // fsync comes before close, and a failure of either one fails the entry.
  const bool synced = ::fsync(out) == 0;
  if (::close(out) != 0 || !synced) fail(QString("Unable to write [%1].").arg(target));
  // A wrong size or hash fails the whole restore even though the file is already on disk in
  // staging.
  if (total != expected.size || hash.result().toHex() != expected.sha256)
    fail(QString("[%1] in the backup does not match its checksum.").arg(expected.path));
}

void checkDatabase(const QString &file, const QString &name) {
  if (!DatabaseFileIntact(file)) fail(QString("The database [%1] in the backup is damaged.").arg(name));
}

// A database restored into a data folder must be exactly what the program's structure files
// and the engine make: a trigger or view from elsewhere would act on every later change.
void checkStructure(const QString &staging, const QString &path, const QString &structureFolder) {
  // A path containing '/' lies in a plant folder and is compared with the plant structure; the
  // top-level database is compared with the operations structure.
  const QString structureFile = structureFolder + (path.contains('/') ? "QuendaPlant.ads" : "Quenda.ads");
  QString difference;
  try {
    // The comparison runs in the staged database's folder. A DbError's message becomes the
    // difference that is reported.
    difference = storage::ExactStructureDifference(QFileInfo(staging + path).absolutePath(), structureFile);
  } catch (const db::DbError &e) {
    difference = e.message();
  }
  if (!difference.isEmpty())
    fail(QString("The database [%1] in the backup cannot be restored: %2.").arg(path, difference));
}

// The archive, opened with libzip's consistency check. An archive holding two entries of one
// name is opened without it, so that the entries' check can name the entry.
Zip openArchive(const QString &archive) {
  const QByteArray path = QFile::encodeName(archive);
  int error = 0;
  Zip zip(zip_open(path.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip && error == ZIP_ER_EXISTS) zip.reset(zip_open(path.constData(), ZIP_RDONLY, &error));
  if (zip) return zip;
  // libzip's error code is turned into libzip's own text for the message.
  zip_error_t zipError;
  zip_error_init_with_code(&zipError, error);
  const QString text = QString::fromUtf8(zip_error_strerror(&zipError));
  zip_error_fini(&zipError);
  fail(QString("The backup file cannot be opened: %1").arg(text));
}

// Checks every entry's name and kind against the manifest; gives the manifest entry of each
// archive index.
QHash<zip_uint64_t, ManifestEntry> checkEntries(zip_t *zip) {
  // Three passes. First, duplicate names are refused. Second, the manifest must be present, sized,
  // within kMaxManifestSize, free of repeated paths and list the top-level database. Third, every
  // other entry must be a backup path, not a link, listed, and of the listed size.
  QSet<QString> names;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    const char *raw = zip_get_name(zip, i, 0);
    // A null name is treated as an empty name.
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    if (names.contains(name)) fail(QString("The backup holds the entry [%1] twice.").arg(name));
    names.insert(name);
  }
  const zip_int64_t manifestIndex = zip_name_locate(zip, kManifestName, 0);
  zip_stat_t stat;
  if (manifestIndex < 0 || zip_stat_index(zip, zip_uint64_t(manifestIndex), 0, &stat) < 0 ||
      !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxManifestSize)
    fail("The file is not a Quenda backup.");
  QHash<QString, ManifestEntry> listed;
  for (const ManifestEntry &entry : ReadManifest(readEntry(zip, zip_uint64_t(manifestIndex), stat.size))) {
    if (listed.contains(entry.path)) fail("The backup's table of contents is damaged.");
    listed.insert(entry.path, entry);
  }
  // The exact top-level name is required; a plant's database alone does not satisfy this check.
  if (!listed.contains(db::Connection::databaseFileName())) fail("The backup holds no Quenda database.");

  QHash<zip_uint64_t, ManifestEntry> entries;
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    if (zip_int64_t(i) == manifestIndex) continue;
    const char *raw = zip_get_name(zip, i, 0);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    if (!IsBackupPath(name) || IsLinkEntry(zip, i) || !listed.contains(name))
      fail(QString("The backup holds an entry that cannot be restored: [%1].").arg(name));
    // Taking each matched path out of listed means anything still left afterwards is a file the
    // archive lacks.
    const ManifestEntry expected = listed.take(name);
    // Only the size is compared here; the checksum is compared during extraction.
    if (zip_stat_index(zip, i, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || qint64(stat.size) != expected.size)
      fail(QString("[%1] in the backup does not match its checksum.").arg(name));
    entries.insert(i, expected);
  }
  if (!listed.isEmpty()) fail(QString("The backup lacks [%1].").arg(listed.begin().key()));
  return entries;
}

} // namespace

void RestoreDataFolder(const QString &archive, const QString &dataFolder, const QString &structureFolder,
                       ArchiveProgress *progress, void (*afterStep)(const char *)) {
  // The folder is made absolute with a trailing separator before the staging name is derived from
  // it.
  const QString folder = IncludeBackslash(QFileInfo(dataFolder).absoluteFilePath());
  const Zip zip = openArchive(archive);
  const QHash<zip_uint64_t, ManifestEntry> entries = checkEntries(zip.get());

  const QString staging = SwapStagingFolder(folder);
  // A staging folder left by an earlier run is removed first, since extractEntry refuses files
  // that already exist.
  if (QFileInfo::exists(staging) && !QDir(staging).removeRecursively())
    fail(QString("Unable to remove the folder [%1].").arg(staging));
  if (!QDir().mkpath(staging)) fail(QString("Unable to create the folder [%1].").arg(staging));
  QFile::setPermissions(staging, QFileInfo(folder).permissions());
  try {
    QSet<QString> folders{staging};
    // Extraction follows archive index order rather than the hash's order.
    QList<zip_uint64_t> order = entries.keys();
    std::sort(order.begin(), order.end());
    for (zip_uint64_t index : order) {
      zip_stat_t stat;
      // This entry was already checked successfully by checkEntries; only its compression method
      // is used here.
      zip_stat_index(zip.get(), index, 0, &stat);
      extractEntry(zip.get(), index, stat, entries[index], staging, folders, progress);
    }
    QStringList databases;
    // Collects every path ending in the database file name, top-level and plant alike, sorted so
    // the checks run in a fixed order.
    for (const ManifestEntry &entry : entries)
      if (entry.path.endsWith(db::Connection::databaseFileName())) databases << entry.path;
    databases.sort();
    for (const QString &database : databases) {
      checkDatabase(staging + database, database);
      checkStructure(staging, database, IncludeBackslash(structureFolder));
    }
    // Runs only after every database has passed its checks.
    for (const QString &f : folders) syncPath(f, true);
    // What the archive does not hold stays as it is. A database it replaces loses its
    // journal, which belongs to the old file.
    KeepUnreplacedContent(folder, staging, [&databases](const QString &relative) {
      // Returns true for the -journal, -wal and -shm companions of each restored database, so the
      // old folder's copies of those files are not kept.
      for (const QString &companion : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (relative.endsWith(companion) && databases.contains(relative.chopped(companion.size()))) return true;
      return false;
    });
  } catch (...) {
    QDir(staging).removeRecursively();
    throw;
  }
  // Cancellation is checked once more after extraction, before the swap touches the data folder.
  if (afterStep) afterStep("extracted");
  if (progress && progress->cancelled()) {
    QDir(staging).removeRecursively();
    throw ArchiveCancelled();
  }
  try {
    // If the swap throws, the staging folder is removed as well.
    SwapInStagingFolder(folder, afterStep);
  } catch (...) {
    QDir(staging).removeRecursively();
    throw;
  }
  // Progress is told of the end only after a successful swap.
  if (progress) progress->finished();
}

} // namespace quenda
