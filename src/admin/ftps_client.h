#pragma once
#include "admin/proxy_settings.h"
#include "admin/update_config.h"
#include <QString>

namespace quenda {

// What a transfer tells while it runs. The calls come from the thread that runs the transfer.
class FetchObserver {
public:
  virtual ~FetchObserver() = default;
  // One reply line of the server, as it came ("230 Login successful.").
  virtual void serverReply(const QString &line) { (void)line; }
  // The server opened the file's transfer; size in bytes, -1 when it did not say.
  virtual void transferStarted(qint64 size) { (void)size; }
  virtual void received(qint64 bytes) { (void)bytes; }
  // Polled while the transfer runs (at least once a second); true stops it.
  virtual bool abortRequested() { return false; }
};

enum class FetchOutcome {
  Done,
  Unavailable,   // the server could not be reached or refused the log-on
  NotOnServer,   // logged on, but the file cannot be fetched
  TimedOut,      // the server did not answer within the timeout
  Insecure,      // no verified TLS connection: certificate, host name, or no TLS offered
  Aborted,
  FtpError,      // anything else; code and text say what
  BadSignature,  // fetched, but its signature is missing or wrong (see update_channel.h)
};

struct FetchResult {
  FetchOutcome outcome = FetchOutcome::Done;
  int code = 0;   // the server's last reply code, else the transfer library's error number
  QString text;   // the server's last reply text, else the library's error text
};

// One logged-on FTP session over explicit TLS (AUTH TLS, data channel protected too, passive
// mode), the server's certificate and host name verified, optionally through a SOCKS proxy
// (SOCKS 5 resolves the server's name at the proxy). The session is kept between fetches and
// closed with the object. Fetches block; run them on a worker thread under a window.
class FtpsClient {
public:
  FtpsClient(const UpdateServerConfig &server, const ProxySettings &proxy);
  ~FtpsClient();
  FtpsClient(const FtpsClient &) = delete;
  FtpsClient &operator=(const FtpsClient &) = delete;

  // Fetches the server folder's file into localFile, which is replaced only by a complete
  // copy (a failed transfer leaves it as it was), in binary mode, so that the bytes signed
  // are the bytes received.
  FetchResult fetch(const QString &remoteName, const QString &localFile, FetchObserver &observer);

private:
  const UpdateServerConfig server_;
  const ProxySettings proxy_;
  void *curl_ = nullptr;
  bool loggedOn_ = false;
};

// The size the server names in its 150 reply ("... (2097152 bytes)"): the number after the
// first "(", up to the first blank, at most 10 digits; -1 when there is none.
qint64 TransferSizeFromReply(const QString &reply);

} // namespace quenda
