#pragma once
#include <QString>

namespace quenda {

// The folders of one workstation's session. Every folder path ends with "/".
struct SessionFolders {
  QString homeDir;     // the program folder: structure files, script table, CoreData
  QString privateDir;  // this user's session folder: settings file and session database
  QString configDir;   // this user's configuration folder: the alias file

  QString coreDataPath() const { return homeDir + "CoreData/"; }

  // The program folder is the executable's folder; the session folder lies in the user's
  // state folder (never the shared /tmp: other users could read or plant files there); the
  // configuration folder in the user's ($XDG_CONFIG_HOME, by default ~/.config).
  static SessionFolders forExecutable(const QString &executableDir);
};

// The program folder for an executable in executableDir: that folder itself when it holds the
// structure files (a build or an unpacked installation), otherwise ../share/quenda beside it
// (an installed package: executables in /usr/bin, the read-only program folder in
// /usr/share/quenda). Ends with "/".
QString ProgramFolderFor(const QString &executableDir);

// Creates the folder with its missing parents, readable by this user only. False on failure.
bool CreatePrivateFolder(const QString &folder);

// Where a new installation keeps its data unless the user chooses another folder.
QString DefaultDataPath();

} // namespace quenda
