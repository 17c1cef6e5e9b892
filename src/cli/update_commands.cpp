// update: the update dialog's check, download and report installation from the command
// line, with the same server, signatures and messages; and the maker's side: signing keys,
// signatures and report update archives.
#include "admin/report_update.h"
#include "admin/update_channel.h"
#include "admin/update_description.h"
#include "admin/update_signature.h"
#include "base/ini_file.h"
#include "base/path_helpers.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <sodium.h>

namespace quenda::cli {

namespace {

// The download's progress line on a terminal, at most twice a second.
class TerminalObserver : public FetchObserver {
public:
  // The timer starts at construction, so the first progress line appears only after half a second
  // of downloading, and a shorter download prints none.
  TerminalObserver(CliContext &context, const QString &sizeKB) : context_(context), sizeKB_(sizeKB) { shown_.start(); }
  // Ends the progress line with a newline only if one was written, so the next message does not
  // land on top of it.
  ~TerminalObserver() override {
    if (written_) context_.err << Qt::endl;
  }
  void received(qint64 bytes) override {
    // Prints nothing when context_.progress is off or when less than 500 ms have passed since the
    // last line. The timer restarts only when a line is written.
    if (!context_.progress || shown_.elapsed() < 500) return;
    shown_.restart();
    written_ = true;
    // The carriage return rewrites the same terminal line. Bytes are shown in whole kilobytes
    // against the offer's size text, e.g. 1536000 bytes as 1500KB.
    context_.err << QString("\rDownloading update... (%1KB of %2KB)").arg(bytes / 1024).arg(sizeKB_) << Qt::flush;
  }

private:
  CliContext &context_;
  QString sizeKB_;
  QElapsedTimer shown_;
  bool written_ = false;
};

// --proxy socks4://HOST:PORT or socks5://[USER@]HOST:PORT; the SOCKS 5 password comes from
// QUENDA_PROXY_PASSWORD or is asked.
ProxySettings proxyOption(CliContext &context, const CommandLine &line) {
  // Without --proxy the default-constructed settings are returned as they are.
  ProxySettings proxy;
  const std::optional<QString> text = line.value("proxy");
  if (!text) return proxy;
  const QUrl url(*text);
  // Only socks4 or socks5 URLs that name a host are taken; anything else is a usage error.
  if (!url.isValid() || (url.scheme() != "socks4" && url.scheme() != "socks5") || url.host().isEmpty())
    throw CliFailure(kUsage, "--proxy takes socks4://HOST:PORT or socks5://[USER@]HOST:PORT");
  proxy.address = url.host();
  // Port 1080 is used when the URL gives none.
  proxy.port = url.port(1080);
  proxy.version = url.scheme() == "socks5" ? 5 : 4;
  // A user name counts only for SOCKS 5; the user part of a socks4 URL is dropped.
  proxy.userCode = proxy.version == 5 ? url.userName() : QString();
  // A prompt is shown only when the environment variable is empty and the context can read a
  // secret; otherwise the password stays as read.
  if (proxy.withLogin()) {
    proxy.password = context.env("QUENDA_PROXY_PASSWORD");
    if (proxy.password.isEmpty() && context.readSecret)
      proxy.password = context.readSecret("Proxy password: ").value_or(QString());
  }
  return proxy;
}

// Which update is handled: the reports' description with --reports, else the program's.
struct Tab {
  bool reports;
  QString description() const { return reports ? kReportsDescription : kProgramDescription; }
};

// The update session: logged in with the right to run updates.
struct UpdateRun {
  // Construction opens the session and demands the update right before any file or network work,
  // so a user without it fails here. The server settings come from the program folder.
  UpdateRun(CliContext &context, const CommandLine &line)
      : session(context, line), tab{line.has("reports")},
        server(UpdateServerConfig::read(IncludeBackslash(context.programDir))) {
    session.open(false);
    session.requireRight(apUUOpn);
  }

  // Reads the description left on disk by an earlier fetch and refuses it unless its signature
  // verifies against the configured keys. It then judges it against the running version. A report
  // description is also judged against the installation, the installed report date and today's
  // date.
  UpdateOffer evaluate() {
    TdmOps &dm = session.dm();
    const QString description = dm.UpdatePath() + tab.description();
    if (!QFile::exists(description))
      throw CliFailure(kBadInput, "no update description yet: run \"quenda-cli update check\" first");
    // A failed check on disk is reported with the same text a download gives for a bad signature.
    if (!KeepIfSigned(description, server.publicKeys()))
      throw CliFailure(kBadInput, FetchFailureText({FetchOutcome::BadSignature, 0, tab.description()},
                                                   tab.description(), true, 0));
    // Any std::exception from loading or evaluating becomes a bad-input failure carrying its
    // message.
    try {
      const IniFile ini = IniFile::load(description);
      return tab.reports ? EvaluateReportDescription(ini, server.installation, InstalledReportDate(dm),
                                                     QDate::currentDate(), UpdateVersion::running())
                         : EvaluateProgramDescription(ini, UpdateVersion::running());
    } catch (const std::exception &e) {
      throw CliFailure(kBadInput, QString::fromUtf8(e.what()));
    }
  }

  // The observer lives only for this fetch, so its destructor ends the progress line before any
  // failure text is printed. Any outcome other than Done becomes a bad-input failure; the wording
  // depends on whether a description was being fetched.
  void fetch(UpdateChannel &channel, const QString &name, bool description, const QString &sizeKB = {}) {
    TerminalObserver observer(session.context(), sizeKB);
    const FetchResult result = channel.fetchSigned(name, observer);
    if (result.outcome != FetchOutcome::Done)
      throw CliFailure(kBadInput, FetchFailureText(result, name, description, server.timeoutSeconds));
  }

  // Always fetches the description anew before evaluating it, then prints either the offer's text
  // or the up-to-date message. The offer is returned so download can act on it.
  UpdateOffer check(UpdateChannel &channel) {
    fetch(channel, tab.description(), true);
    const UpdateOffer offer = evaluate();
    QTextStream &out = session.context().out;
    if (offer.available) out << (tab.reports ? offer.reportsText() : offer.programText()) << Qt::endl;
    else out << update_text::kMostRecent << Qt::endl;
    return offer;
  }

  CliSession session;
  Tab tab;
  UpdateServerConfig server;
};

// Only checks. The channel keeps fetched files in the data folder's update path.
int runCheck(CliContext &context, const CommandLine &line, const QStringList &) {
  UpdateRun run(context, line);
  UpdateChannel channel(run.server, proxyOption(context, line), run.session.dm().UpdatePath());
  run.check(channel);
  return kDone;
}

int runDownload(CliContext &context, const CommandLine &line, const QStringList &) {
  UpdateRun run(context, line);
  UpdateChannel channel(run.server, proxyOption(context, line), run.session.dm().UpdatePath());
  const UpdateOffer offer = run.check(channel);
  if (!offer.available) return kDone;
  // A report update that requires a newer program version than the running one is refused before
  // anything is downloaded.
  if (run.tab.reports && UpdateVersion::running().olderThan(offer.version))
    throw CliFailure(kBadInput, QString(update_text::kRequiredVersion).arg(offer.version.text()));
  run.fetch(channel, offer.fileName, false, offer.sizeKB);
  context.out << "Update file received: " << offer.fileName << Qt::endl
              << "This file is located at: " << run.session.dm().UpdatePath() << Qt::endl;
  return kDone;
}

int runInstallReports(CliContext &context, const CommandLine &line, const QStringList &) {
  // The --reports flag is forced on a copy of the command line, so install always evaluates the
  // report description, with or without the flag.
  CommandLine reports = line;
  reports.flags.insert("reports");
  UpdateRun run(context, reports);
  // Uses the description already on disk; this command does no network transfer.
  const UpdateOffer offer = run.evaluate();
  TdmOps &dm = run.session.dm();
  if (!offer.available) {
    context.out << update_text::kMostRecent << Qt::endl;
    return kDone;
  }
  if (!QFile::exists(dm.UpdatePath() + offer.fileName))
    throw CliFailure(kBadInput, "the report update has not been downloaded: run \"quenda-cli update download --reports\"");
  // The installer gets the archive path, the server's public keys, the offer's date and --replace.
  // Its messages are written to standard error by the callback.
  const std::optional<ReportMerge> merge =
      InstallReportUpdate(dm, {dm.UpdatePath() + offer.fileName, run.server.publicKeys(), offer.date,
                               line.has("replace"), nullptr, [&](const QString &text) { context.err << text << Qt::endl; }});
  // The program's own message has gone to standard error already.
  if (!merge) throw CliFailure(kBadInput, QString());
  // The counts come from the merge result; with --replace absent, replaced is expected to stay at
  // whatever the installer reports.
  context.out << QString("%1 report(s) added, %2 replaced").arg(merge->added).arg(merge->replaced) << Qt::endl;
  return kDone;
}

// An existing file is refused unless --force is given. QSaveFile replaces the target only on
// commit, so a failed write leaves any old key file untouched. A secret key file is limited to its
// owner before any byte is written.
void writeKeyFile(const QString &path, const QString &text, bool secret, bool force) {
  if (QFileInfo::exists(path) && !force) throw CliFailure(kBadInput, path + " exists; --force replaces it");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw CliFailure(kBadInput, "cannot write " + path);
  if (secret) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(text.toUtf8());
  if (!file.commit()) throw CliFailure(kBadInput, "cannot write " + path);
}

// Both file options are checked before keys are made. The secret file is written first, so if the
// public file then fails, the secret file already exists.
int runKeygen(CliContext &context, const CommandLine &line, const QStringList &) {
  const std::optional<QString> secret = line.value("key"), pub = line.value("public");
  if (!secret || !pub) throw CliFailure(kUsage, "update keygen needs --key SECRET-FILE and --public PUBLIC-FILE");
  const UpdateKeyPair keys = GenerateUpdateKeys();
  writeKeyFile(*secret, KeyFileText("Quenda update signing key: keep it secret", keys.secretKey), true, line.has("force"));
  writeKeyFile(*pub, KeyFileText("Quenda update public key", keys.publicKey), false, line.has("force"));
  context.out << "Signing key written to " << *secret << ", public key to " << *pub << Qt::endl;
  return kDone;
}

int runSign(CliContext &context, const CommandLine &line, const QStringList &args) {
  const std::optional<QString> keyFile = line.value("key");
  if (!keyFile) throw CliFailure(kUsage, "update sign needs --key SECRET-FILE");
  try {
    // The expected length passed is libsodium's secret signing key size.
    const QByteArray key = ReadKeyFile(*keyFile, crypto_sign_SECRETKEYBYTES);
    // Files are signed in the order given. A SignatureError stops at the failing file, and earlier
    // files keep their new signatures.
    for (const QString &file : args) {
      WriteSignatureFile(file, key);
      context.out << "Signed " << file << " (" << file << kSignatureSuffix << ")" << Qt::endl;
    }
  } catch (const SignatureError &e) {
    throw CliFailure(kBadInput, e.text());
  }
  return kDone;
}

int runPackReports(CliContext &context, const CommandLine &line, const QStringList &args) {
  // The archive path is made absolute, so the existence check and the closing message use the full
  // path.
  const QString archive = QFileInfo(args.first()).absoluteFilePath();
  if (QFileInfo::exists(archive) && !line.has("force")) throw CliFailure(kBadInput, archive + " exists; --force replaces it");
  CliSession session(context, line);
  session.open(false);
  try {
    // Only std::runtime_error from packing is turned into a bad-input failure.
    PackReportUpdate(session.dm().adcOps, archive);
  } catch (const std::runtime_error &e) {
    throw CliFailure(kBadInput, QString::fromUtf8(e.what()));
  }
  context.out << "Report definitions of " << session.dataFolder() << " written to " << archive << Qt::endl;
  return kDone;
}

} // namespace

QList<Command> UpdateCommands() {
  // This shared server and proxy paragraph is appended to the help of check and download, the two
  // commands that reach the server.
  const QString server = "The server, its account and the trusted keys are set in section [Updates] of the\n"
                         "program folder's QuendaProgram.ini. --proxy socks4://HOST:PORT or\n"
                         "socks5://[USER@]HOST:PORT sends the transfers through a SOCKS proxy (the SOCKS 5\n"
                         "password from QUENDA_PROXY_PASSWORD, else asked). Needs --user with the right to\n"
                         "run updates.";
  return {
      {"update check", "update check [--reports] [--proxy URL]",
       "Fetches the update description (program, or the standard reports with --reports) with its\n"
       "signature into the data folder's Updates folder and tells whether an update is available.\n" + server,
       {"reports", "proxy"}, 0, 0, runCheck},
      {"update download", "update download [--reports] [--proxy URL]",
       "Checks as \"update check\" does and, when an update is available, downloads it with its\n"
       "signature. A file whose signature does not verify is deleted. A program update is then\n"
       "installed with: sudo apt-get install FILE.\n" + server,
       {"reports", "proxy"}, 0, 0, runDownload},
      {"update install-reports", "update install-reports [--replace]",
       "Merges the downloaded standard-report update into the report definitions, all or nothing:\n"
       "new reports are added; with --replace, reports the update revised later than the copy here\n"
       "are replaced too. The archive's signature is checked again first.",
       {"replace"}, 0, 0, runInstallReports},
      {"update keygen", "update keygen --key SECRET-FILE --public PUBLIC-FILE [--force]",
       "Makes a signing key pair for update files. Keep the secret key off the update server; add\n"
       "the public key's file to Keys= in section [Updates] of QuendaProgram.ini on each workstation.",
       {"key", "public", "force"}, 0, 0, runKeygen},
      {"update sign", "update sign --key SECRET-FILE FILE...",
       "Writes FILE.sig beside each file: the signature the program requires of every update\n"
       "description and update file. Publish both on the update server.",
       {"key"}, 1, 1000, runSign},
      {"update pack-reports", "update pack-reports FILE.zip [--force]",
       "Writes the data folder's report definitions as a standard-report update archive, for a site\n"
       "that distributes its own reports; sign it with \"update sign\".",
       {"force"}, 1, 1, runPackReports},
  };
}

} // namespace quenda::cli
