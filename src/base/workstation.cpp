#include "base/workstation.h"
#include "base/path_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace quenda {

namespace {

QString currentUserName() {
  if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
    return QString::fromLocal8Bit(entry->pw_name);
  return qEnvironmentVariable("USER");
}

} // namespace

quint32 WorkstationNumberOf(const QByteArray &machineId, const QString &userName) {
  quint32 hash = 2166136261u;
  // A separator keeps ("ab", "c") and ("a", "bc") apart.
  const QByteArray bytes = machineId + '\n' + userName.toUtf8();
  for (char c : bytes) {
    hash ^= quint8(c);
    hash *= 16777619u;
  }
  return hash;
}

quint32 WorkstationNumber() {
  QByteArray machine = QSysInfo::machineUniqueId();
  if (machine.isEmpty())
    machine = QSysInfo::machineHostName().toUtf8();
  return WorkstationNumberOf(machine, currentUserName());
}

QString SemaphoreFilePath(const QString &folder, quint32 workstation) {
  return IncludeBackslash(folder) + QString::number(workstation) + ".~~~";
}

bool AnyUserConnected(const QString &folder) {
  return !QDir(folder).entryList({"*.~~~"}, QDir::Files | QDir::Hidden).isEmpty();
}

namespace {
// The semaphore files this process made, held open with a lock for as long as they exist, so
// the database manager can tell a running workstation from the file of one that is gone.
std::map<QString, int> &heldSemaphores() {
  static std::map<QString, int> files;
  return files;
}
} // namespace

bool CreateSemaphoreFile(const QString &folder, quint32 workstation) {
  const QString path = SemaphoreFilePath(folder, workstation);
  if (heldSemaphores().count(path)) return true;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return QFileInfo::exists(path);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    ::close(fd);  // another copy for the same user and machine holds it
    return true;
  }
  const QByteArray who = (QSysInfo::machineHostName() + " (" + currentUserName() + ")\n").toUtf8();
  if (ftruncate(fd, 0) == 0 && ::write(fd, who.constData(), who.size()) < 0) {
    // The name is only shown to the database manager; the lock is what counts.
  }
  heldSemaphores()[path] = fd;
  return true;
}

void DeleteSemaphoreFile(const QString &folder, quint32 workstation) {
  const QString path = SemaphoreFilePath(folder, workstation);
  QFile::remove(path);
  if (auto held = heldSemaphores().find(path); held != heldSemaphores().end()) {
    ::close(held->second);
    heldSemaphores().erase(held);
  }
}

bool ReadOptionsLockDate(const QString &folder, QDate &date) {
  const QFileInfo marker(IncludeBackslash(folder) + "CDF.TXT");
  if (!marker.exists())
    return false;
  date = marker.lastModified().date();
  return true;
}

} // namespace quenda
