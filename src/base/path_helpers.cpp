#include "base/path_helpers.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <cerrno>
#include <linux/magic.h>
#include <stdexcept>
#include <sys/vfs.h>

namespace quenda {

namespace {

// The file system type names in the mount table of FUSE mounts that reach other machines.
bool isNetworkFuseType(const QString &mountType) {
  static const QStringList network = {"sshfs",  "rclone", "s3fs",      "gcsfuse",   "glusterfs",
                                      "smbnetfs", "curlftpfs", "davfs", "ceph-fuse", "mfs",
                                      "lizardfs", "juicefs"};
  const QString type = mountType.startsWith("fuse.") ? mountType.mid(5) : mountType;
  return network.contains(type, Qt::CaseInsensitive);
}

// Mount points in /proc/self/mountinfo write blanks, tabs, newlines and backslashes as "\ooo".
QString unescapeMountPath(const QString &text) {
  static const QRegularExpression octal(R"(\\([0-7]{3}))");
  QString result = text;
  QRegularExpressionMatch m;
  qsizetype from = 0;
  while ((m = octal.match(result, from)).hasMatch()) {
    result.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt(nullptr, 8)));
    from = m.capturedStart() + 1;
  }
  return result;
}

// The mount table's type of the mount holding path (the longest matching mount point).
QString mountTypeOf(const QString &path) {
  QFile table("/proc/self/mountinfo");
  if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  const QString canonical = QFileInfo(path).canonicalFilePath();
  QString bestType;
  qsizetype bestLength = -1;
  QTextStream in(&table);
  for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
    // "id parent major:minor root mountpoint options [optional fields] - type source options"
    const QStringList fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
      continue;
    const QString mountPoint = unescapeMountPath(fields[4]);
    const bool inside = canonical == mountPoint || mountPoint == "/" ||
                        canonical.startsWith(mountPoint + '/');
    if (inside && mountPoint.size() > bestLength) {
      bestLength = mountPoint.size();
      bestType = fields[dash + 1];
    }
  }
  return bestType;
}

[[noreturn]] void fail(const char *format, const QString &path) {
  throw std::runtime_error(QString(format).arg(QDir::toNativeSeparators(path)).toStdString());
}

void copyFile(const QString &from, const QString &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    fail("Cannot open file %1", from);
  // The new content goes to a temporary file first, so a failure leaves an existing target
  // file as it was.
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly))
    fail("Cannot create file %1", to);
  char buffer[64 * 1024];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) {
      out.cancelWriting();
      fail("Cannot open file %1", from);
    }
    if (n == 0)
      break;
    if (out.write(buffer, n) != n) {
      out.cancelWriting();
      fail("Cannot create file %1", to);
    }
  }
  if (!out.commit())
    fail("Cannot create file %1", to);
}

} // namespace

QString IncludeBackslash(const QString &path) {
  return path.endsWith('/') ? path : path + '/';
}

QString StripFileName(const QString &path) {
  const qsizetype last = path.lastIndexOf('/');
  return last < 0 ? path : path.left(last);
}

QString BaseName(const QString &path) { return QFileInfo(path).completeBaseName(); }

bool IsNetworkFileSystemType(qint64 statfsType, const QString &mountType) {
  switch (quint32(statfsType)) {
  case NFS_SUPER_MAGIC:
  case SMB_SUPER_MAGIC:
  case CIFS_SUPER_MAGIC:
  case SMB2_SUPER_MAGIC:
  case AFS_SUPER_MAGIC:
  case AFS_FS_MAGIC:
  case CODA_SUPER_MAGIC:
  case NCP_SUPER_MAGIC:
  case V9FS_MAGIC:
  case CEPH_SUPER_MAGIC:
  case OCFS2_SUPER_MAGIC:
  case 0x01161970: // GFS2
  case 0x0BD00BD0: // Lustre
    return true;
  case FUSE_SUPER_MAGIC:
    return isNetworkFuseType(mountType);
  default:
    return false;
  }
}

bool IsLocalPath(const QString &path) {
  if (path.startsWith("//"))
    return false;
  QString probe = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  struct statfs info {};
  while (statfs(QFile::encodeName(probe).constData(), &info) != 0) {
    // Only a missing path is looked up through its parent; any other failure (no access)
    // tells us nothing about the file system, so the path is treated as local.
    if ((errno != ENOENT && errno != ENOTDIR) || probe == "/")
      return true;
    probe = QFileInfo(probe).path();
  }
  const qint64 type = qint64(info.f_type);
  return !IsNetworkFileSystemType(type, type == FUSE_SUPER_MAGIC ? mountTypeOf(probe) : QString());
}

QString GetTempFolder() {
  // Relative values are invalid by the XDG rules and must be ignored.
  const QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!state.isEmpty() && QDir::isAbsolutePath(state))
    return IncludeBackslash(state);
  return IncludeBackslash(QDir::homePath()) + ".local/state/";
}

bool CheckDataFolder(const QString &path) {
  QString folder = StripFileName(path);
  if (folder.isEmpty() && path.startsWith('/'))
    folder = "/";
  if (folder.isEmpty())
    return false;
  if (QFileInfo(folder).isDir())
    return true;
  try {
    if (!ConfirmYesNo("Data folder [" + folder + "] does not exist. Create it?"))
      return false;
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
  } catch (...) {
    // Callers rely on a plain answer here: a failure to create is simply "no folder".
    return false;
  }
}

bool BrowseForFolder(const QString &prompt, QString &path) {
  const QString start = QFileInfo(path).isDir() ? path : QString();
  const std::optional<QString> chosen = prompter().browseFolder(prompt, start);
  if (!chosen || chosen->isEmpty())
    return false;
  path = IncludeBackslash(*chosen);
  return true;
}

int CopyFolderFiles(const QString &source, const QString &target, const QString &mask,
                    bool overwrite) {
  const QDir from(source), to(target);
  if (source.isEmpty() || target.isEmpty() || !from.exists() || !to.exists())
    return 0;
  // "*.*" is the old way of saying every file, names without a dot included.
  const QString pattern = (mask.isEmpty() || mask == "*.*") ? QString("*") : mask;
  int copied = 0;
  for (const QString &name : from.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name)) {
    const QString destination = to.filePath(name);
    if (!overwrite && QFileInfo::exists(destination))
      continue;
    copyFile(from.filePath(name), destination);
    ++copied;
  }
  return copied;
}

} // namespace quenda
