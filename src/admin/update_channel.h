#pragma once
#include "admin/ftps_client.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace quenda {

// Fetches update files with their signatures into the update folder. A file is kept only
// when "NAME.sig" from the server verifies it with a trusted key; otherwise both are deleted
// and the result is BadSignature. One server session serves every fetch of the object.
class UpdateChannel {
public:
  UpdateChannel(const UpdateServerConfig &server, const ProxySettings &proxy, const QString &updateFolder);

  FetchResult fetchSigned(const QString &name, FetchObserver &observer);

private:
  QString folder_;
  QList<QByteArray> keys_;
  FtpsClient client_;
};

// Whether the update folder's file and its signature beside it verify with the keys. A file
// whose signature does not verify is deleted with its signature; false then.
bool KeepIfSigned(const QString &file, const QList<QByteArray> &keys);

// The message for a failed fetch; empty for Done and Aborted. description: the file was an
// update description (else an update file).
QString FetchFailureText(const FetchResult &result, const QString &name, bool description, int timeoutSeconds);

// The texts the dialog and the batch tool share.
namespace update_text {
constexpr char kLoggingOn[] = "Logging on to FTP server...";
constexpr char kUnavailable[] = "The Tarnwick FTP site is temporarily unavailable.";
constexpr char kMostRecent[] = "You have the most recent version";
constexpr char kRequiredVersion[] = "You must update to Quenda version %1 before installing this report update.";
} // namespace update_text

} // namespace quenda
