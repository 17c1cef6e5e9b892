#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quenda {

// A program update is a Debian package of the program. It is installed by the system's
// package installer with the user's authorisation, from a copy in the user's private folder
// whose signature has been checked there: the update folder is shared, so what is installed
// must be what was verified.

// Starts a program detached from this one; false when it could not be started. Tests give
// their own, so the package installer is never run by them.
using StartProgram = std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)>;
StartProgram StartDetached();

struct InstallCommand {
  QString program;
  QStringList arguments;
};
// "pkexec apt-get install -y PACKAGE": pkexec asks for the authorisation.
InstallCommand PackageInstallCommand(const QString &package);

// Copies the update folder's package with its signature into privateFolder's "Updates" and
// verifies the copy. A package that does not verify is deleted, original and copy, with the
// bad-signature message; nullopt then. Other failures throw std::runtime_error.
std::optional<QString> VerifiedPackageCopy(const QString &package, const QString &privateFolder,
                                           const QList<QByteArray> &keys);

// What "I will install the update myself." tells.
QString ManualInstallText(const QString &title, const QString &package);

} // namespace quenda
