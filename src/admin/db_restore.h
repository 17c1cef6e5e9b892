#pragma once
#include <QString>

namespace quenda {

class ArchiveProgress;

// Replaces the data folder's content by a backup archive's.
//
// The archive is checked before anything changes: it must be a backup of this program
// (manifest), hold the operations database, and every entry must be a plain file with a name
// a backup can hold (no absolute paths, no "..", no links, nothing outside the known set) that
// the manifest lists with its size and checksum. It is extracted into a staging folder beside
// the data folder, where the checksums are compared and every database must pass the engine's
// integrity check; only then is the staging folder swapped in (see folder_swap.h). So the data
// folder afterwards holds exactly the archive's content, or, after any refusal, failure,
// cancel or kill, exactly what it held before.
//
// The caller holds the data folder (DataFolderLock). Throws ArchiveCancelled when progress
// was cancelled, std::runtime_error with a readable text otherwise. afterStep lets crash tests
// stop after "extracted", "old-moved" and "new-moved".
void RestoreDataFolder(const QString &archive, const QString &dataFolder, ArchiveProgress *progress,
                       void (*afterStep)(const char *) = nullptr);

} // namespace quenda
