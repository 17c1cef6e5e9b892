/*
 * Replaces a folder's content by renames: SwapInStagingFolder moves the folder to its ".replaced"
 * sibling, moves the ".restoring" staging folder into its place, syncs the parent after each
 * rename, and only then deletes the old content. KeepUnreplacedContent runs before the swap, while
 * the old content is still in place, and fills the staging folder with what the new content does
 * not replace. RecoverFolderSwap completes or undoes a swap cut short, and touches nothing while
 * any of the three folders has a live maintenance lock.
 */
#include "base/folder_swap.h"
#include "base/data_folder_lock.h"
#include "base/path_helpers.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace quenda {

namespace {

// The sibling names and relative paths are built from this form, so "Data/" must become "Data"
// first; a lone "/" is kept.
QString withoutSeparator(const QString &folder) {
  QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

bool renameFolder(const QString &from, const QString &to) {
  return ::rename(QFile::encodeName(withoutSeparator(from)).constData(),
                  QFile::encodeName(withoutSeparator(to)).constData()) == 0;
}

// Makes the renames durable before the next step depends on them.
void syncFolder(const QString &folder) {
  const int fd = ::open(QFile::encodeName(withoutSeparator(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QString parentOf(const QString &folder) { return QFileInfo(withoutSeparator(folder)).absolutePath(); }

bool exists(const QString &folder) { return QFileInfo(withoutSeparator(folder)).isDir(); }

[[noreturn]] void cannotKeep(const QString &path) {
  throw std::runtime_error(QString("Unable to keep [%1] in the restored folder.").arg(path).toStdString());
}

// One file, link or copy of it into the staging folder.
void keepFile(const QFileInfo &from, const QString &to) {
  const QByteArray source = QFile::encodeName(from.filePath()), target = QFile::encodeName(to);
  if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) == 0) return;
  if (from.isSymLink()) {
    char link[4096];
    // One byte is kept free for the terminator, which readlink does not write.
    const ssize_t size = ::readlink(source.constData(), link, sizeof link - 1);
    if (size < 0) cannotKeep(from.filePath());
    link[size] = '\0';
    if (::symlink(link, target.constData()) != 0) cannotKeep(from.filePath());
  } else if (from.isFile()) {
    if (!QFile::copy(from.filePath(), to)) cannotKeep(from.filePath());
  }
  // Sockets and pipes belong to the processes that made them.
}

} // namespace

QString SwapStagingFolder(const QString &folder) { return IncludeBackslash(withoutSeparator(folder) + ".restoring"); }

QString SwapReplacedFolder(const QString &folder) { return IncludeBackslash(withoutSeparator(folder) + ".replaced"); }

void KeepUnreplacedContent(const QString &folder, const QString &staging,
                           const std::function<bool(const QString &relative)> &leaveOut) {
  const QString from = withoutSeparator(folder), to = withoutSeparator(staging);
  QSet<QString> changed;
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // from has no trailing separator, so skipping its length plus one turns "/d/Data/a/b.txt" into
    // "a/b.txt".
    const QString relative = info.filePath().mid(from.size() + 1);
    const QString target = to + '/' + relative;
    const QString parent = QFileInfo(target).absolutePath();
    if (info.isDir() && !info.isSymLink()) {
      // A folder already staged is kept as it is; a missing one is made with the source's
      // permissions.
      if (QFileInfo(target).isDir()) continue;
      if (!QDir().mkpath(target)) cannotKeep(info.filePath());
      QFile::setPermissions(target, info.permissions());
      changed.insert(parent);
      continue;
    }
    // Whatever is already at the target belongs to the new content and wins, including a dangling
    // link that exists() misses; leaveOut is asked only about non-folders.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || (leaveOut && leaveOut(relative))) continue;
    if (!QDir().mkpath(parent)) cannotKeep(info.filePath());
    keepFile(info, target);
    changed.insert(parent);
  }
  // Each parent that gained entries is synced once, after the walk, so they are durable before any
  // rename.
  for (const QString &f : changed) syncFolder(f);
}

void SwapInStagingFolder(const QString &folder, void (*afterStep)(const char *)) {
  const QString staging = SwapStagingFolder(folder);
  const QString replaced = SwapReplacedFolder(folder);
  // A leftover ".replaced" from an earlier run could block the rename, so it is removed first.
  if (exists(replaced) && !QDir(replaced).removeRecursively())
    throw std::runtime_error(QString("Unable to remove the folder [%1].").arg(replaced).toStdString());
  if (!renameFolder(folder, replaced))
    throw std::runtime_error(QString("Unable to move the data folder [%1] aside.").arg(folder).toStdString());
  syncFolder(parentOf(folder));
  if (afterStep) afterStep("old-moved");
  if (!renameFolder(staging, folder)) {
    // The old content is renamed back so the folder exists again with its old content before the
    // error is thrown.
    renameFolder(replaced, folder);
    syncFolder(parentOf(folder));
    throw std::runtime_error(QString("Unable to move the restored files into [%1].").arg(folder).toStdString());
  }
  syncFolder(parentOf(folder));
  if (afterStep) afterStep("new-moved");
  // A kill during this removal leaves both folders, which RecoverFolderSwap settles by removing
  // ".replaced".
  QDir(replaced).removeRecursively();
}

void RecoverFolderSwap(const QString &folder) {
  const QString staging = SwapStagingFolder(folder);
  const QString replaced = SwapReplacedFolder(folder);
  const bool stagingThere = exists(staging), replacedThere = exists(replaced);
  if (!stagingThere && !replacedThere) return;
  // A live lock on any of the three folders means a restore may still be running.
  if ((stagingThere && DataFolderLocked(staging)) || (replacedThere && DataFolderLocked(replaced)) ||
      DataFolderLocked(folder))
    return;  // a restore is under way
  if (replacedThere) {
    if (!exists(folder)) renameFolder(replaced, folder);  // killed between the two renames
    else QDir(replaced).removeRecursively();              // killed while removing the old content
  }
  // A staging folder still present never became the folder, so its content is discarded.
  if (stagingThere) QDir(staging).removeRecursively();
  syncFolder(parentOf(folder));
}

} // namespace quenda
