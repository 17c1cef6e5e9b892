#pragma once
#include <QString>

namespace quenda {

class ArchiveProgress;

// Restores a backup archive into the data folder: what the archive holds replaces its
// counterpart, all of it or nothing; what it does not hold (a plant/unit folder made since,
// the "Updates" folder) stays.
//
// The archive is checked before anything changes: it must be a backup of this program
// (manifest), hold the operations database, and every entry must be a plain file with a name
// a backup can hold (no absolute paths, no "..", no links, no name twice, nothing outside the
// known set) that the manifest lists with its size and checksum. It is extracted into a
// staging folder beside the data folder, where the checksums are compared and every database
// must pass the engine's integrity check and be exactly what the structure files of
// structureFolder (the program folder) and the engine make. The rest of the data folder is
// then added to the staging folder, and the staging folder swapped in (see folder_swap.h).
// So after any refusal, failure, cancel or kill the data folder holds exactly what it held
// before.
//
// The caller holds the data folder (DataFolderLock). Throws ArchiveCancelled when progress
// was cancelled, std::runtime_error with a readable text otherwise. afterStep lets crash tests
// stop after "extracted", "old-moved" and "new-moved".
void RestoreDataFolder(const QString &archive, const QString &dataFolder, const QString &structureFolder,
                       ArchiveProgress *progress, void (*afterStep)(const char *) = nullptr);

} // namespace quenda
