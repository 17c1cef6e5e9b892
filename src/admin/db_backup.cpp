/*
 * Backs up a data folder into a zip archive. BackupFileList picks the files. BackupDataFolder
 * snapshots each database into a locked hidden work folder beside the target and hashes every
 * source into the manifest. It has libzip write a 0600 partial file, then syncs it and renames it
 * over the target. Progress and cancellation pass through libzip callbacks that share a
 * WriteState. Failures throw std::runtime_error, cancellation throws ArchiveCancelled, and the
 * QTemporaryDir removes the work folder either way.
 */
#include "admin/db_backup.h"
#include "admin/archive_progress.h"
#include "admin/backup_manifest.h"
#include "base/data_folder_lock.h"
#include "base/path_helpers.h"
#include "db/connection.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace quenda {

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// Keeps backup-worthy files at any depth below one folder, as paths relative to dataFolder.
// dataFolder must end with a separator. Each folder's files are sorted before they are appended,
// so they stay grouped.
void filesBelow(const QString &dataFolder, const QString &relative, QStringList &out) {
  QDirIterator it(dataFolder + relative, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList found;
  while (it.hasNext()) {
    it.next();
    if (it.fileInfo().isSymLink()) continue;  // a link could point anywhere
    const QString path = it.filePath().mid(dataFolder.size());
    if (IsBackupPath(path)) found << path;
  }
  found.sort();
  out << found;
}

// Copies a live database page by page inside one read transaction, so the copy is what the
// database held at one moment, whoever writes to it meanwhile.
void snapshotDatabase(const QString &source, const QString &target) {
  sqlite3 *from = nullptr, *to = nullptr;
  const auto closeBoth = [&] {
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
  };
  if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // The message comes from the target handle when it exists, otherwise from the source.
    const QString error = QString::fromUtf8(sqlite3_errmsg(to ? to : from));
    closeBoth();
    fail(QString("Unable to read the database [%1]: %2").arg(source, error));
  }
  sqlite3_busy_timeout(from, db::Connection::kBusyTimeoutMs);
  sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
  // If init fails, rc holds the target's error and the copy loop never runs.
  int rc = backup ? SQLITE_OK : sqlite3_errcode(to);
  // One step with -1 copies every page. On BUSY or LOCKED it retries every 50 ms until
  // kBusyTimeoutMs has been waited.
  for (int waited = 0; backup;) {
    rc = sqlite3_backup_step(backup, -1);
    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= db::Connection::kBusyTimeoutMs) break;
    QThread::msleep(50);
    waited += 50;
  }
  if (backup) sqlite3_backup_finish(backup);
  const QString error = QString::fromUtf8(sqlite3_errstr(rc));
  closeBoth();
  // Any other code throws, including a busy state that outlasted the wait.
  if (rc != SQLITE_DONE && rc != SQLITE_OK) fail(QString("Unable to read the database [%1]: %2").arg(source, error));
}

// Shared with the libzip callbacks through a void pointer. It lives on BackupDataFolder's stack
// through zip_close.
struct WriteState {
  ArchiveProgress *progress;
  const QStringList *names;
};

void writeProgress(zip_t *, double done, void *data) {
  const auto *state = static_cast<WriteState *>(data);
  if (!state->progress || state->names->isEmpty()) return;
  // libzip reports the whole archive; each item takes an equal share of it.
  const double position = done * state->names->size();
  const int item = std::min(int(position), int(state->names->size()) - 1);
  state->progress->itemProgress("Adding  ", state->names->at(item), int((position - item) * 100));
}

int writeCancelled(zip_t *, void *data) {
  const auto *state = static_cast<WriteState *>(data);
  // A nonzero return asks libzip to abandon zip_close.
  return state->progress && state->progress->cancelled() ? 1 : 0;
}

// Flushes a file or folder to disk; if it cannot be opened, the sync is skipped silently.
void syncPath(const QString &path, bool folder) {
  const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A backup works in a hidden folder beside the archive: the snapshots and the archive being
// written. It holds the folder as maintenance holds a data folder, so the folder of a backup
// that was killed can be told from a live one's.
constexpr char kWorkPattern[] = ".quenda-backup-";

// Work folders whose lock nobody holds belong to a killed backup and are deleted; locked ones
// belong to a running backup and stay.
void removeAbandonedWork(const QString &targetDir) {
  const QStringList names =
      QDir(targetDir).entryList({QString(kWorkPattern) + '*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString &name : names)
    if (!DataFolderLocked(targetDir + '/' + name)) QDir(targetDir + '/' + name).removeRecursively();
}

} // namespace

QStringList BackupFileList(const QString &dataFolder) {
  const QString folder = IncludeBackslash(dataFolder);
  const QString database = db::Connection::databaseFileName();
  QStringList files;
  // Order: the operations database, each plant database by folder name, DB.ini, then Filters,
  // Templates and each plant's Photos and Validation.
  if (QFileInfo::exists(folder + database)) files << database;
  const QStringList plants = QDir(folder).entryList({"~*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &plant : plants)
    if (QFileInfo::exists(folder + plant + "/" + database)) files << plant + "/" + database;
  if (QFileInfo::exists(folder + "DB.ini")) files << "DB.ini";
  filesBelow(folder, "Filters", files);
  filesBelow(folder, "Templates", files);
  for (const QString &plant : plants) {
    filesBelow(folder, plant + "/Photos", files);
    filesBelow(folder, plant + "/Validation", files);
  }
  return files;
}

void BackupDataFolder(const QString &dataFolder, const QString &archive, ArchiveProgress *progress) {
  const QString folder = IncludeBackslash(dataFolder);
  const QStringList names = BackupFileList(folder);
  // The exact name matches only the top-level database, so a plant database alone is not enough.
  if (!names.contains(db::Connection::databaseFileName()))
    fail(QString("There is no Quenda database in [%1].").arg(folder));
  const QFileInfo target(archive);
  const QString targetDir = target.absolutePath();

  removeAbandonedWork(targetDir);
  // Snapshots and the new archive stay beside the target, private to this user.
  QTemporaryDir work(targetDir + '/' + kWorkPattern + "XXXXXX");
  DataFolderLock held;
  // The lock is held on the work folder for the whole backup, so a concurrent removeAbandonedWork
  // leaves it alone.
  if (!work.isValid() || !held.acquire(work.path())) fail(QString("Unable to write to the folder [%1].").arg(targetDir));
  QList<ManifestEntry> manifest;
  QStringList sources;
  for (const QString &name : names) {
    // Cancellation is checked before each item while snapshotting and hashing.
    if (progress && progress->cancelled()) throw ArchiveCancelled();
    if (progress) progress->itemProgress("Adding  ", name, 0);
    QString source = folder + name;
    // Matches the top-level and the plant databases. Each is copied to "<n>.db", where n is its
    // index in sources (the second item gives "1.db"), so copies never collide.
    if (name.endsWith(db::Connection::databaseFileName())) {
      const QString copy = work.filePath(QString::number(sources.size()) + ".db");
      snapshotDatabase(source, copy);
      source = copy;
    }
    // Size and hash come from the snapshot, so the manifest describes what the archive holds.
    manifest << ManifestEntry{name, QFileInfo(source).size(), FileSha256(source)};
    sources << source;
  }
  const QByteArray manifestText = WriteManifest(manifest);

  const QString partialPath = work.filePath("archive.part");
  // Made 0600 first: libzip keeps the mode of the file it replaces.
  const int partial = ::open(QFile::encodeName(partialPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (partial < 0) fail(QString("Unable to write to the folder [%1].").arg(targetDir));
  ::close(partial);

  int error = 0;
  // ZIP_TRUNCATE reuses the empty file just created, keeping its mode.
  zip_t *zip = zip_open(QFile::encodeName(partialPath).constData(), ZIP_TRUNCATE, &error);
  if (!zip) fail(QString("Unable to create the backup file [%1].").arg(archive));
  // Drops the unwritten archive, then throws.
  const auto discard = [&](const QString &text) {
    zip_discard(zip);
    fail(text);
  };
  for (int i = 0; i < names.size(); ++i) {
    zip_source_t *source = zip_source_file(zip, QFile::encodeName(sources[i]).constData(), 0, -1);
    if (!source) discard(QString("Unable to read [%1].").arg(folder + names[i]));
    if (zip_file_add(zip, names[i].toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that was not added still belongs to the caller and is freed here; an added one
      // belongs to the archive.
      zip_source_free(source);
      discard(QString("Unable to add [%1] to the backup.").arg(names[i]));
    }
  }
  // With freep 0 the buffer is not copied, so manifestText must outlive zip_close, which it does
  // as a local.
  zip_source_t *manifestSource = zip_source_buffer(zip, manifestText.constData(), manifestText.size(), 0);
  if (!manifestSource || zip_file_add(zip, kManifestName, manifestSource, ZIP_FL_ENC_UTF_8) < 0) {
    if (manifestSource) zip_source_free(manifestSource);
    discard("Unable to add the manifest to the backup.");
  }
  WriteState state{progress, &names};
  // The progress callback is called at least every 1% of the write.
  zip_register_progress_callback_with_state(zip, 0.01, writeProgress, nullptr, &state);
  zip_register_cancel_callback_with_state(zip, writeCancelled, nullptr, &state);
  // zip_close does the real reading and writing. On failure the handle survives, so its error is
  // read before the discard.
  if (zip_close(zip) < 0) {
    const bool cancelled = zip_error_code_zip(zip_get_error(zip)) == ZIP_ER_CANCELLED;
    const QString text = QString::fromUtf8(zip_strerror(zip));
    zip_discard(zip);
    if (cancelled) throw ArchiveCancelled();
    fail(QString("Unable to write the backup file [%1]: %2").arg(archive, text));
  }
  ::chmod(QFile::encodeName(partialPath).constData(), S_IRUSR | S_IWUSR);
  syncPath(partialPath, false);
  // A rename within one folder replaces the target atomically, so readers see either the old
  // archive or the complete new one.
  if (::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    fail(QString("Unable to write the backup file [%1].").arg(archive));
  // Syncing the folder makes the rename itself durable.
  syncPath(targetDir, true);
  // Reported only once the archive is in place.
  if (progress) progress->finished();
}

} // namespace quenda
