#include "base/workstation.h"
#include "base/path_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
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

bool CreateSemaphoreFile(const QString &folder, quint32 workstation) {
  const QString path = SemaphoreFilePath(folder, workstation);
  if (QFileInfo::exists(path))
    return true;
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

void DeleteSemaphoreFile(const QString &folder, quint32 workstation) {
  QFile::remove(SemaphoreFilePath(folder, workstation));
}

bool ReadOptionsLockDate(const QString &folder, QDate &date) {
  const QFileInfo marker(IncludeBackslash(folder) + "CDF.TXT");
  if (!marker.exists())
    return false;
  date = marker.lastModified().date();
  return true;
}

} // namespace quenda
