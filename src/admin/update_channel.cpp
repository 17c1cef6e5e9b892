/*
 * Downloads an update file and then its "NAME.sig" through the one FtpsClient session into the
 * update folder, keeping the pair only when the signature verifies with the configured keys. The
 * signature transfer reports through SignatureObserver, which forwards only server replies and
 * abort requests to the caller's observer. KeepIfSigned is also used by the install paths to check
 * the file once more before use. FetchFailureText turns each fetch outcome into the message shown
 * to the user.
 */
#include "admin/update_channel.h"
#include "admin/update_signature.h"
#include <QFile>

namespace quenda {

namespace {

// The signature's own transfer shows nothing but the server's replies; Abort still stops it.
class SignatureObserver : public FetchObserver {
public:
  explicit SignatureObserver(FetchObserver &outer) : outer_(outer) {}
  void serverReply(const QString &line) override { outer_.serverReply(line); }
  bool abortRequested() override { return outer_.abortRequested(); }

private:
  FetchObserver &outer_;
};

} // namespace

UpdateChannel::UpdateChannel(const UpdateServerConfig &server, const ProxySettings &proxy, const QString &updateFolder)
    : folder_(updateFolder), keys_(server.publicKeys()), client_(server, proxy) {}

FetchResult UpdateChannel::fetchSigned(const QString &name, FetchObserver &observer) {
  const QString file = folder_ + name;
  const FetchResult fetched = client_.fetch(name, file, observer);
  // A failed file fetch is returned as it is, and no signature is requested.
  if (fetched.outcome != FetchOutcome::Done) return fetched;
  SignatureObserver quiet(observer);
  const FetchResult signature = client_.fetch(name + kSignatureSuffix, file + kSignatureSuffix, quiet);
  // Any signature failure other than NotOnServer removes the file just fetched and reports the
  // signature transfer's own outcome, e.g. TimedOut.
  if (signature.outcome != FetchOutcome::Done && signature.outcome != FetchOutcome::NotOnServer) {
    QFile::remove(file);
    return signature;
  }
  // A missing signature is a bad one: the file is not kept either way.
  if (signature.outcome == FetchOutcome::NotOnServer) QFile::remove(file + kSignatureSuffix);
  // A failed check reports code 0 and the bare file name, which FetchFailureText puts into its
  // message.
  if (!KeepIfSigned(file, keys_)) return {FetchOutcome::BadSignature, 0, name};
  return fetched;
}

bool KeepIfSigned(const QString &file, const QList<QByteArray> &keys) {
  if (VerifySignedFile(file, keys)) return true;
  QFile::remove(file);
  QFile::remove(file + kSignatureSuffix);
  return false;
}

QString FetchFailureText(const FetchResult &result, const QString &name, bool description, int timeoutSeconds) {
  // Done and Aborted give empty text, so an abort asked for through the observer shows no error.
  switch (result.outcome) {
  case FetchOutcome::Done:
  case FetchOutcome::Aborted: return QString();
  case FetchOutcome::Unavailable: return update_text::kUnavailable;
  case FetchOutcome::NotOnServer:
    // Which text applies depends on description: a missing description and a missing update file
    // read differently.
    return description ? QString("Unable to retrieve current version information. Contact Tarnwick for assistance.")
                       : QString("Unable to download update. Contact Tarnwick for assistance.");
  case FetchOutcome::TimedOut:
    return QString("The server has not responded in %1 seconds. Transfer has been terminated. Please try again later.")
        .arg(timeoutSeconds);
  case FetchOutcome::Insecure:
    return QString("The Tarnwick FTP site could not be verified as the update server (%1). Nothing was downloaded.")
        .arg(result.text);
  case FetchOutcome::BadSignature:
    return QString("The file [%1] does not carry a valid Tarnwick signature. It has been deleted; nothing from it "
                   "will be installed.")
        .arg(name);
  // FtpError falls out of the switch to the general text, e.g. code 550 with the server's text
  // becomes "An FTP error ([550] ...) has occured!".
  case FetchOutcome::FtpError: break;
  }
  return QString("An FTP error ([%1] %2) has occured! Contact Tarnwick for assistance.").arg(result.code).arg(result.text);
}

} // namespace quenda
