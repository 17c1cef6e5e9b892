/*
 * Downloads one file from an FTP server over explicit TLS with libcurl's easy interface, writing
 * into a QSaveFile so that the local file changes only when a transfer completes. fetch configures
 * the handle the object keeps, runs the blocking curl_easy_perform, and points three callbacks at
 * one FetchState. onDebug cuts incoming control bytes into reply lines for FetchState::reply,
 * which records the last code and text, log-on and sizes, and tells the observer. onWrite stores
 * body bytes, and onProgress reports received bytes and polls for abort. outcomeOf then maps
 * libcurl's code, using loggedOn_ to tell an unreachable server from a failure after log-on; that
 * flag is never reset, so it carries over to later fetches of the kept session.
 */
#include "admin/ftps_client.h"
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>

namespace quenda {

namespace {

CURL *handle(void *curl) { return static_cast<CURL *>(curl); }

void initCurlOnce() {
  // A function-local static, so curl_global_init runs once per process even with several clients.
  // Its result is not checked here; a null handle from curl_easy_init is caught in fetch.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// Reads the first three characters as the code. "230 Login successful." gives 230, and a
// continuation line "230-Welcome" gives 230 too. "ab" (too short) or "Hello" (not a number) gives
// 0, which reply() ignores.
int replyCode(const QString &line) {
  if (line.size() < 3) return 0;
  bool ok = false;
  const int code = line.left(3).toInt(&ok);
  return ok ? code : 0;
}

QString proxyUrl(const ProxySettings &proxy) {
  if (!proxy.used()) return QString();  // an empty proxy also keeps the environment's out
  // SOCKS 5 resolves the server's name at the proxy, so the workstation needs no DNS for it.
  const QString scheme = proxy.version == 5 ? "socks5h" : "socks4";
  return QString("%1://%2:%3").arg(scheme, proxy.address).arg(proxy.port);
}

// What one fetch keeps while it runs.
struct FetchState {
  // References into fetch's locals and into the client's loggedOn_, so a FetchState must not
  // outlive the fetch call that made it.
  FetchObserver &observer;
  QSaveFile &out;
  bool &loggedOn;
  int lastCode = 0;
  QString lastText;
  qint64 announcedSize = -1;  // from the SIZE reply
  qint64 lastReceived = -1;
  QByteArray partial;         // a reply line not yet complete

  void reply(const QString &line) {
    observer.serverReply(line);
    const int code = replyCode(line);
    if (code == 0) return;
    lastCode = code;
    // The text after the code and its separator: "550 No such file" gives "No such file".
    lastText = line.mid(4).trimmed();
    if (code == 230) loggedOn = true;
    // 213 is the SIZE reply: "213 2097152" sets announcedSize to 2097152 for the transfer start
    // below.
    if (code == 213) {
      bool ok = false;
      const qint64 size = line.mid(4).trimmed().toLongLong(&ok);
      if (ok) announcedSize = size;
    }
    // 150 and 125 open the data transfer. The size in the reply's parentheses is preferred, then
    // the SIZE reply's, else -1.
    if (code == 150 || code == 125) {
      const qint64 size = TransferSizeFromReply(line);
      observer.transferStarted(size >= 0 ? size : announcedSize);
    }
  }
};

// Only what the server says is passed on: what we send holds the password.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user) {
  // CURLINFO_HEADER_IN carries the server's control-channel replies. libcurl may hand over part of
  // a line or several lines at once, so bytes wait in partial until a '\n' ends a line.
  if (type != CURLINFO_HEADER_IN) return 0;
  auto *state = static_cast<FetchState *>(user);
  state->partial.append(data, qsizetype(size));
  qsizetype end;
  while ((end = state->partial.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(state->partial.left(end)).trimmed();
    state->partial.remove(0, end + 1);
    if (!line.isEmpty()) state->reply(line);
  }
  return 0;
}

size_t onWrite(char *data, size_t size, size_t count, void *user) {
  auto *state = static_cast<FetchState *>(user);
  const qint64 bytes = qint64(size * count);
  // Returning anything but the full count makes libcurl stop with a write error, which outcomeOf
  // maps to FtpError, or to Unavailable before log-on.
  return state->out.write(data, bytes) == bytes ? size_t(bytes) : 0;
}

// libcurl calls this repeatedly even when nothing new arrived. lastReceived starts at -1, so the
// first report of 0 bytes still reaches the observer. A nonzero return ends the transfer with
// CURLE_ABORTED_BY_CALLBACK, which maps to Aborted.
int onProgress(void *user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
  auto *state = static_cast<FetchState *>(user);
  if (now != state->lastReceived) {
    state->lastReceived = now;
    state->observer.received(now);
  }
  return state->observer.abortRequested() ? 1 : 0;
}

FetchOutcome outcomeOf(CURLcode rc, bool loggedOn) {
  switch (rc) {
  case CURLE_OK: return FetchOutcome::Done;
  case CURLE_ABORTED_BY_CALLBACK: return FetchOutcome::Aborted;
  case CURLE_OPERATION_TIMEDOUT: return FetchOutcome::TimedOut;
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_USE_SSL_FAILED: return FetchOutcome::Insecure;
  case CURLE_REMOTE_FILE_NOT_FOUND:
  case CURLE_FTP_COULDNT_RETR_FILE:
  // A refusal before any 230 reply means the log-on failed. For example,
  // CURLE_REMOTE_ACCESS_DENIED gives Unavailable before log-on and NotOnServer after it.
  case CURLE_REMOTE_ACCESS_DENIED: return loggedOn ? FetchOutcome::NotOnServer : FetchOutcome::Unavailable;
  default: return loggedOn ? FetchOutcome::FtpError : FetchOutcome::Unavailable;
  }
}

} // namespace

FtpsClient::FtpsClient(const UpdateServerConfig &server, const ProxySettings &proxy) : server_(server), proxy_(proxy) {
  initCurlOnce();
  // curl_ may stay null; fetch then reports Unavailable instead of using it.
  curl_ = curl_easy_init();
}

FtpsClient::~FtpsClient() {
  // Closing the session logs off.
  if (curl_) curl_easy_cleanup(handle(curl_));
}

FetchResult FtpsClient::fetch(const QString &remoteName, const QString &localFile, FetchObserver &observer) {
  if (!curl_ || server_.host.isEmpty()) return {FetchOutcome::Unavailable, 0, "No update server is configured."};
  // Opening the target first makes an unwritable local file fail before any connection is made.
  QSaveFile out(localFile);
  if (!out.open(QIODevice::WriteOnly))
    return {FetchOutcome::FtpError, 0, QString("Unable to create [%1].").arg(localFile)};
  FetchState state{observer, out, loggedOn_, 0, QString(), -1, -1, QByteArray()};

  CURL *c = handle(curl_);
  // The host goes in its ASCII (ACE) form, while the folder and name are percent-encoded, so a
  // name "a b.deb" travels as "a%20b.deb".
  const QByteArray url = "ftp://" + QUrl::toAce(server_.host) + ':' + QByteArray::number(server_.port) + '/' +
                         QUrl::toPercentEncoding(server_.folder) + '/' + QUrl::toPercentEncoding(remoteName);
  const QByteArray user = server_.user.toUtf8(), password = server_.password.toUtf8();
  const QByteArray caFile = QFile::encodeName(server_.caFile);
  const QByteArray proxy = proxyUrl(proxy_).toUtf8();
  const QByteArray proxyUser = proxy_.userCode.toUtf8(), proxyPassword = proxy_.password.toUtf8();
  // Zeroed so that error[0] later shows whether libcurl wrote a message.
  char error[CURL_ERROR_SIZE] = {};
  const long timeout = server_.timeoutSeconds;

  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  // CURLUSESSL_ALL fails the transfer with CURLE_USE_SSL_FAILED, reported as Insecure, when the
  // server does not accept TLS on both channels.
  curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
  curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
  curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);  // passive
  curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
  if (proxy_.withLogin()) {
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
  }
  // One timeout bounds the connect, each wait for a server reply, and a transfer slower than 1
  // byte/s for that many seconds. All three end as CURLE_OPERATION_TIMEDOUT, which maps to
  // TimedOut.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // libcurl calls the debug function only in verbose mode, so onDebug and the reply lines depend
  // on this option.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &state);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
  // Progress callbacks run only with NOPROGRESS off; without them onProgress could not report
  // bytes or abort.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);

  const CURLcode rc = curl_easy_perform(c);
  // The buffers set above live only for this call.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);

  FetchResult result{outcomeOf(rc, loggedOn_), 0, QString()};
  if (result.outcome == FetchOutcome::Done) {
    // commit replaces localFile with the complete download; a failed commit is reported with code
    // 0.
    if (!out.commit()) return {FetchOutcome::FtpError, 0, QString("Unable to write [%1].").arg(localFile)};
    return result;
  }
  // Discards the partial download, leaving localFile as it was.
  out.cancelWriting();
  // The server's own reply is used only for FtpError with a code of 400 or more, e.g. "451 Local
  // error" gives 451 and "Local error". Otherwise the result gives libcurl's code and text, e.g.
  // 28 for a timeout.
  if (result.outcome == FetchOutcome::FtpError && state.lastCode >= 400) {
    result.code = state.lastCode;
    result.text = state.lastText;
  } else {
    result.code = int(rc);
    result.text = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc)).trimmed();
  }
  return result;
}

// "... (2097152 bytes)" gives "2097152 bytes)", cut at the blank to "2097152", which returns
// 2097152. "(42)" keeps "42)" and returns -1, as does an 11-digit number.
qint64 TransferSizeFromReply(const QString &reply) {
  const qsizetype open = reply.indexOf('(');
  if (open < 0) return -1;
  QString number = reply.mid(open + 1);
  const qsizetype blank = number.indexOf(' ');
  if (blank >= 0) number.truncate(blank);
  if (number.isEmpty() || number.size() > 10) return -1;
  bool ok = false;
  const qint64 size = number.toLongLong(&ok);
  return ok && size >= 0 ? size : -1;
}

} // namespace quenda
