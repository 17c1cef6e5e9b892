/*
 * Remembers the folder of the last export in a static and proposes paths there, falling back to
 * documents and then home when it is empty or no longer a directory.
 */
#include "base/export_folder.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quenda {

namespace {
QString &lastFolder() {
  static QString folder;
  return folder;
}
} // namespace

QString ExportDialogPath(const QString &fileName) {
  QString folder = lastFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(fileName);
}

void RememberExportFolder(const QString &chosenPath) {
  if (!chosenPath.isEmpty()) lastFolder() = QFileInfo(chosenPath).absolutePath();
}

} // namespace quenda
