/*
 * Works out the workstation's folders: the program folder, the private session folder, the
 * settings folder and the default data folder. Each path ends with a separator through
 * IncludeBackslash, so file names can be appended directly.
 */
#include "shell/session_folders.h"
#include "base/path_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quenda {

SessionFolders SessionFolders::forExecutable(const QString &executableDir) {
  SessionFolders folders;
  // The executable folder becomes absolute before it is compared with the temporary folder below.
  folders.homeDir = IncludeBackslash(QFileInfo(executableDir).absoluteFilePath());
  QString temp = GetTempFolder();
  // Should the state folder be the program folder itself, the session would mix with the
  // installation; fall back to the user's cache folder then.
  if (QDir(temp) == QDir(folders.homeDir))
    temp = IncludeBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
  // Everything the session writes goes into a "QuendaTemp" subfolder of the chosen temporary
  // folder.
  folders.privateDir = temp + "QuendaTemp/";
  folders.configDir =
      IncludeBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
      "Tarnwick/Quenda10/";
  return folders;
}

QString ProgramFolderFor(const QString &executableDir) {
  const QDir here(executableDir);
  const QString installed = here.absoluteFilePath("../share/quenda");
  // An installed layout, with the program data in "../share/quenda", is chosen only when
  // "Quenda.ads" is missing beside the executable but present there.
  if (!here.exists("Quenda.ads") && QDir(installed).exists("Quenda.ads"))
    return IncludeBackslash(QDir::cleanPath(installed));
  return IncludeBackslash(here.absolutePath());
}

bool CreatePrivateFolder(const QString &folder) {
  if (!QDir().mkpath(folder)) return false;
  // Access is limited to the owner; the result of setPermissions is not checked, and success
  // depends only on the folder existing as a directory.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return QFileInfo(folder).isDir();
}

QString DefaultDataPath() {
  return IncludeBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
         "Tarnwick/Quenda10/Data/";
}

} // namespace quenda
