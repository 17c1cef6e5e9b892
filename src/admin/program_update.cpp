/*
 * Helpers for installing an update package: starting a detached process, the elevated install
 * command, a signed private copy of a package, and the text for installing by hand.
 * VerifiedPackageCopy copies the package and its signature into an owner-only Updates folder of
 * privateFolder. It checks the copy with KeepIfSigned and returns that copy's path only when the
 * check passes, so the file handed on is the one checked. Copy failures throw, while a bad or
 * missing signature is shown to the user and gives nullopt.
 */
#include "admin/program_update.h"
#include "admin/update_channel.h"
#include "admin/update_signature.h"
#include "base/prompts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace quenda {

StartProgram StartDetached() {
  return [](const QString &program, const QStringList &arguments, const QString &folder) {
    return QProcess::startDetached(program, arguments, folder);
  };
}

InstallCommand PackageInstallCommand(const QString &package) {
  // pkexec runs apt-get as root, and -y answers its questions so that no terminal is needed.
  return {"pkexec", {"apt-get", "install", "-y", package}};
}

std::optional<QString> VerifiedPackageCopy(const QString &package, const QString &privateFolder,
                                           const QList<QByteArray> &keys) {
  const QString name = QFileInfo(package).fileName();
  const QString folder = privateFolder + "Updates/";
  if (!QDir().mkpath(folder)) throw std::runtime_error(QString("Unable to create the folder [%1].").arg(folder).toStdString());
  // Only the owner may read, write or enter the folder holding the copies.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString copy = folder + name;
  for (const QString &suffix : {QString(), QString(kSignatureSuffix)}) {
    // QFile::copy does not overwrite, so an older copy is removed first.
    QFile::remove(copy + suffix);
    if (!QFile::copy(package + suffix, copy + suffix)) {
      // No signature beside it is a missing signature, not a failure to copy.
      if (!suffix.isEmpty()) break;
      throw std::runtime_error(QString("Unable to copy [%1] to [%2].").arg(package, folder).toStdString());
    }
  }
  if (KeepIfSigned(copy, keys)) return copy;
  KeepIfSigned(package, keys);
  // Reported as a BadSignature fetch failure, with the package name as its text.
  ErrorBox(FetchFailureText({FetchOutcome::BadSignature, 0, name}, name, false, 0));
  return std::nullopt;
}

QString ManualInstallText(const QString &title, const QString &package) {
  return "To install the update, shut down " + title + " then run the command \"sudo apt-get install " + package +
         "\".";
}

} // namespace quenda
