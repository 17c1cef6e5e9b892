#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quenda {

// Where program and report updates come from: the installation's configuration, section
// "Updates" of the program folder's "QuendaProgram.ini". Nothing of it is built into the
// program, so a site may point it at a server of its own. The password is used for logging
// on only; it is never shown or written anywhere else.
struct UpdateServerConfig {
  QString host;
  int port = 21;
  QString user;
  QString password;
  // The server folder holding the descriptions and the files they name.
  QString folder = "FTPstore";
  // A CA certificate file to verify the server with instead of the system's; empty for the
  // system's certificate store.
  QString caFile;
  // The public keys whose signatures make an update file acceptable.
  QStringList keyFiles;
  // The name of this installation's section in the report update description.
  QString installation;
  // How long a transfer may go without an answer from the server.
  int timeoutSeconds = 5;

  // Relative file names count from the program folder. A missing file or section leaves the
  // defaults: no server, the maker's key "QuendaUpdate.pub".
  static UpdateServerConfig read(const QString &homeDir);
  // The keys of keyFiles that can be read; a file that cannot is left out.
  QList<QByteArray> publicKeys() const;
};

} // namespace quenda
