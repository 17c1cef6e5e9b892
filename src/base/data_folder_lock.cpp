/*
 * Marks a data folder as under maintenance with a "DM.TXT" file held by an open-file-description
 * write lock, and lets others test that lock. acquire creates or opens the marker, locks it whole
 * and decides whether release may delete it: a file it created, or an existing one that starts
 * with the marker text. The test opens a fresh descriptor and asks F_OFD_GETLK, so a lock held by
 * a killed process is gone with it and RecoverInterruptedMaintenance can repair a folder swap and
 * remove a stale marker. The same test sorts "*.~~~" semaphore files into live workstations and
 * leftovers to delete.
 */
#include "base/data_folder_lock.h"
#include "base/folder_swap.h"
#include "base/path_helpers.h"
#include "base/workstation.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenda {

namespace {

// Written into a "DM.TXT" this program makes, so that one left by a killed manager can be
// told from the administrator's own.
constexpr char kMarker[] = "Quenda database maintenance in progress.\n";

QByteArray markerPath(const QString &folder) { return QFile::encodeName(IncludeBackslash(folder) + "DM.TXT"); }

bool lockWholeFile(int fd) {
  // Zero start and length lock the whole file, however far it grows.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An OFD lock belongs to this descriptor, so another open in this same process also conflicts;
  // SETLK fails at once when the lock is held.
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when some open file description holds a lock on the file.
bool fileLocked(const QByteArray &path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // GETLK sets l_type to F_UNLCK when nothing conflicts; a file that cannot be opened counts as
  // unlocked.
  const bool locked = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

bool sameFile(int fd, const QByteArray &path) {
  struct stat open = {}, named = {};
  return fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

} // namespace

DataFolderLock::~DataFolderLock() { release(); }

bool DataFolderLock::acquire(const QString &folder) {
  release();
  const QByteArray path = markerPath(folder);
  bool created = true;
  // O_EXCL tells a new marker from an existing one; on EEXIST the existing file is opened instead.
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) return false;
  if (!lockWholeFile(fd)) {
    ::close(fd);
    return false;
  }
  if (created) {
    const bool written = ::write(fd, kMarker, sizeof kMarker - 1) == ssize_t(sizeof kMarker - 1);
    if (!written) {
      ::unlink(path.constData());
      ::close(fd);
      return false;
    }
  } else {
    char head[sizeof kMarker] = {};
    const ssize_t n = ::pread(fd, head, sizeof kMarker - 1, 0);
    // An existing file is deleted at release only when its head equals the marker text, as one
    // left by a killed run would; any other DM.TXT stays.
    created = n == ssize_t(sizeof kMarker - 1) && QByteArray(head) == kMarker;
  }
  fd_ = fd;
  folder_ = folder;
  removeAtRelease_ = created;
  return true;
}

void DataFolderLock::release() {
  if (fd_ < 0) return;
  const QByteArray path = markerPath(folder_);
  // Only our own file: after a folder swap another "DM.TXT" may sit at the old name.
  if (removeAtRelease_ && sameFile(fd_, path)) ::unlink(path.constData());
  ::close(fd_);
  fd_ = -1;
}

bool DataFolderLocked(const QString &folder) { return fileLocked(markerPath(folder)); }

void RecoverInterruptedMaintenance(const QString &folder) {
  if (DataFolderLocked(folder)) return;
  RecoverFolderSwap(folder);
  QFile marker(QFile::decodeName(markerPath(folder)));
  // The lock is tested again after the swap repair, and the file goes only when it holds the
  // marker text.
  if (marker.open(QIODevice::ReadOnly) && marker.read(sizeof kMarker - 1) == kMarker && !DataFolderLocked(folder))
    QFile::remove(marker.fileName());
}

QStringList ConnectedWorkstations(const QString &folder, quint32 ownWorkstation) {
  QStringList connected;
  const QString own = QFileInfo(SemaphoreFilePath(folder, ownWorkstation)).fileName();
  const QDir dir(folder);
  for (const QString &name : dir.entryList({"*.~~~"}, QDir::Files | QDir::Hidden, QDir::Name)) {
    if (name == own) continue;
    const QString path = dir.filePath(name);
    // An unlocked semaphore file belongs to no running workstation, so it is deleted and not
    // reported.
    if (!fileLocked(QFile::encodeName(path))) {
      QFile::remove(path);
      continue;
    }
    QFile file(path);
    QString who;
    if (file.open(QIODevice::ReadOnly)) who = QString::fromUtf8(file.readLine(200)).trimmed();
    // The first line, read up to 200 bytes, names the workstation; if empty, the file name without
    // ".~~~" is used.
    connected << (who.isEmpty() ? name.chopped(4) : who);
  }
  return connected;
}

} // namespace quenda
