#pragma once
#include <QString>

namespace quenda {

// Stored folder paths always end with the separator "/". The helper names are the program's
// own historical names and are kept although the separator is no longer a backslash.

// The path with "/" appended unless it already ends with one; an empty path gives "/".
QString IncludeBackslash(const QString &path);

// The path cut before its last "/" (unchanged when it has none): "/a/b/c.txt" gives "/a/b".
QString StripFileName(const QString &path);

// The file name without folder and (last) extension: "/a/plant.data.txt" gives "plant.data".
QString BaseName(const QString &path);

// False for paths that lie on another machine: a "//host/share" path, or a folder on a
// network file system. Relative paths are taken from the current folder; for a path that does
// not exist yet, its nearest existing parent decides.
bool IsLocalPath(const QString &path);

// True when a file system type (statfs f_type) is one reached over the network. For FUSE
// mounts, whose type says nothing, mountType is the type from the mount table ("fuse.sshfs").
bool IsNetworkFileSystemType(qint64 statfsType, const QString &mountType);

// The per-user state folder ($XDG_STATE_HOME, by default ~/.local/state), with a final "/".
// It is private to the user, unlike the shared /tmp. It may not exist yet.
QString GetTempFolder();

// True when the folder part of the path exists. Otherwise the user is asked whether to create
// it; the result is true only when it was created. Never raises.
bool CheckDataFolder(const QString &path);

// Lets the user choose a folder, starting at path when that exists. On a choice, path becomes
// the chosen folder with a final "/" and the result is true.
bool BrowseForFolder(const QString &prompt, QString &path);

// When both folders exist, copies every file of source whose name matches mask (wildcards,
// case-insensitive; "*.*" means every file) into target. Without overwrite, files already in
// target are kept. A file that cannot be read raises std::runtime_error "Cannot open file %s",
// one that cannot be written "Cannot create file %s"; an existing target file is replaced
// only once its new content is complete. Returns the number of files copied.
int CopyFolderFiles(const QString &source, const QString &target, const QString &mask,
                    bool overwrite);

} // namespace quenda
