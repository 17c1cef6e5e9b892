#include "base/workstation.h"
#include "base/path_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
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

QString SemaphoreFilePath(const QString &folder, quint32 workstation, qint64 process) {
  return IncludeBackslash(folder) + QString::number(workstation) + '-' +
         QString::number(process < 0 ? qint64(::getpid()) : process) + ".~~~";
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

// "pc-7 (anna), quenda-cli, logged in as JSMITH"
QByteArray announcement(const QString &user) {
  QString who = QSysInfo::machineHostName() + " (" + currentUserName() + "), " +
                QString::fromLocal8Bit(program_invocation_short_name);
  if (!user.isEmpty()) who += ", logged in as " + user;
  return (who + '\n').toUtf8();
}

void announce(int fd, const QString &user) {
  const QByteArray who = announcement(user);
  if (ftruncate(fd, 0) == 0 && ::pwrite(fd, who.constData(), size_t(who.size()), 0) < 0) {
    // The text is only shown to the database manager; the lock is what counts.
  }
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
    ::close(fd);  // a process of the same number on a machine cloned from this one
    return true;
  }
  announce(fd, QString());
  heldSemaphores()[path] = fd;
  return true;
}

void SetSemaphoreUser(const QString &folder, quint32 workstation, const QString &user) {
  if (auto held = heldSemaphores().find(SemaphoreFilePath(folder, workstation)); held != heldSemaphores().end())
    announce(held->second, user);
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
