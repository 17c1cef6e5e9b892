#pragma once
#include <QString>
#include <functional>

namespace quenda {

// Replacing a whole folder so that, whenever the process is killed, the folder afterwards
// holds either all of its old content or all of the new: the new content is prepared in a
// staging folder beside it, the folder is renamed aside, the staging folder renamed in, and
// only then the old content removed. Renames within one parent folder are atomic.

// The staging folder beside folder ("Data/" gives "Data.restoring/").
QString SwapStagingFolder(const QString &folder);
// Where the old content waits until the new is in place ("Data.replaced/").
QString SwapReplacedFolder(const QString &folder);

// Puts into the staging folder everything of folder it does not hold yet (what the new content
// does not replace stays), except the files leaveOut names (paths relative to folder,
// '/'-separated). Files are hard links where the file system allows (a lock held on one, such
// as the maintenance lock, then goes with the folder), copies elsewhere; links stay links.
// Throws runtime_error naming what could not be kept.
void KeepUnreplacedContent(const QString &folder, const QString &staging,
                           const std::function<bool(const QString &relative)> &leaveOut);

// Renames folder aside and the staging folder in, then removes the old content. On an error
// before the new content is in place the old is put back, and a runtime_error is thrown.
// afterStep is called after each step ("old-moved", "new-moved") and lets crash tests stop there.
void SwapInStagingFolder(const QString &folder, void (*afterStep)(const char *) = nullptr);

// Finishes what an interrupted swap left: with the folder gone the old content is put back;
// with both in place the old content is removed; a staging folder nobody works on is
// removed. Does nothing while a live process holds either folder (its "DM.TXT" lock).
void RecoverFolderSwap(const QString &folder);

} // namespace quenda
