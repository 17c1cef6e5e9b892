#pragma once
#include <QString>
#include <stdexcept>

namespace quenda {

class ArchiveProgress;

// The user stopped a backup or restore.
struct ArchiveCancelled : std::runtime_error {
  ArchiveCancelled() : std::runtime_error("Cancelled.") {}
};

// Backs the data folder up into archive, a zip file: a consistent snapshot of every database
// (the operations database and each plant/unit folder's, taken with the engine's online
// backup), "DB.ini", the files of the "Filters" and "Templates" folders and of every
// plant/unit folder's "Photos" and "Validation" folders, and a manifest with the size and
// SHA-256 of each. The archive is written in a hidden work folder beside its final name and
// renamed only when complete, readable by its owner only (it holds the users' password
// hashes), so a failed or cancelled backup leaves an older archive of that name as it was.
// The work folder of a backup that was killed is removed by the next backup beside it.
//
// Throws ArchiveCancelled when progress was cancelled, std::runtime_error with a readable
// text on any failure.
void BackupDataFolder(const QString &dataFolder, const QString &archive, ArchiveProgress *progress);

// The files of dataFolder a backup takes, relative paths ('/'-separated), databases first.
QStringList BackupFileList(const QString &dataFolder);

} // namespace quenda
