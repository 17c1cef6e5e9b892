/*
 * Tests fetching signed files from the update server over a verified secure FTP connection into
 * the update folder. Each fetch builds a fresh UpdateChannel from the server settings, proxy
 * settings and folder, and reports progress to a FetchObserver. A fetch is kept only when the file
 * and its .sig arrive and the signature checks out; otherwise both are deleted and the
 * FetchOutcome selects the message that FetchFailureText builds. The tests cover bad signatures,
 * certificate and host name checks, missing files, bad logins, timeouts, aborts, a SOCKS proxy,
 * and reading the size from the opening reply.
 */
#include "admin/update_channel.h"
#include "admin/update_description.h"
#include "update_fixture.h"
#include <QFile>

using namespace quenda;

namespace {

// Records what the channel reports. started stays -2 until a transfer starts, and with abortOnData
// set it asks to abort once any bytes have arrived.
class Recorder : public FetchObserver {
public:
  void serverReply(const QString &line) override { replies << line; }
  void transferStarted(qint64 size) override { started = size; }
  void received(qint64 bytes) override { last = bytes; }
  bool abortRequested() override { return abortOnData && last > 0; }
  QStringList replies;
  qint64 started = -2, last = 0;
  bool abortOnData = false;
};

class UpdateChannelTest : public UpdateFixture {
protected:
  FetchResult fetch(const QString &name, Recorder &recorder, const ProxySettings &proxy = {}) {
    UpdateChannel channel(settings, proxy, updateFolder);
    return channel.fetchSigned(name, recorder);
  }
  // The settings are read after the server has started, so they match the running server.
  void startAndRead() {
    startServer();
    settings = config();
  }
  UpdateServerConfig settings;
};

} // namespace

TEST_F(UpdateChannelTest, ASignedFileIsFetchedWholeWithItsSignature) {
  // A 300 KiB package; after the fetch, both the start size and the last received count must equal
  // its full size.
  const QByteArray package(300 * 1024, 'q');
  publish("quenda_10.0.4_amd64.deb", package);
  startAndRead();
  Recorder recorder;
  const FetchResult result = fetch("quenda_10.0.4_amd64.deb", recorder);
  ASSERT_EQ(result.outcome, FetchOutcome::Done) << result.text.toStdString() << recorder.replies.join('\n').toStdString();
  QFile fetched(updateFolder + "quenda_10.0.4_amd64.deb");
  ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
  EXPECT_EQ(fetched.readAll(), package);
  EXPECT_TRUE(QFile::exists(updateFolder + "quenda_10.0.4_amd64.deb.sig"));
  EXPECT_EQ(recorder.started, package.size());
  EXPECT_EQ(recorder.last, package.size());
  // Exactly one "230 " reply, the FTP logged-in code, shows a single login took place.
  EXPECT_TRUE(recorder.replies.filter(QRegularExpression("^230 ")).size() == 1) << recorder.replies.join('\n').toStdString();
  // The password goes to the server and nowhere else.
  EXPECT_FALSE(recorder.replies.join('\n').contains(kPassword));
}

TEST_F(UpdateChannelTest, AFileWithoutAGoodSignatureIsDeletedAndNamed) {
  struct Case {
    const char *name;
    std::function<void(UpdateChannelTest &)> publish;
  };
  const QString file = kProgramDescription;
  // Each case leaves a file on the server whose signature cannot pass: none, a foreign key,
  // content changed after signing, or the .sig copied from another file. Because publish replaces
  // files, the cases can run one after another on the same server.
  const Case cases[] = {
      {"unsigned", [&](UpdateChannelTest &t) { t.publish(file, ProgramDescription(4), false); }},
      {"signed by another key", [&](UpdateChannelTest &t) {
         t.publish(file, ProgramDescription(4), false);
         t.signWithForeignKey(file);
       }},
      {"changed after signing", [&](UpdateChannelTest &t) {
         t.publish(file, ProgramDescription(3));
         QFile f(t.serverFile(file));
         f.open(QIODevice::WriteOnly);
         f.write(ProgramDescription(4));
       }},
      {"signature of another file", [&](UpdateChannelTest &t) {
         t.publish("other.ini", ProgramDescription(4));
         t.publish(file, ProgramDescription(4), false);
         QFile::copy(t.serverFile("other.ini.sig"), t.serverFile(file + ".sig"));
       }},
  };
  startAndRead();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.publish(*this);
    Recorder recorder;
    const FetchResult result = fetch(file, recorder);
    EXPECT_EQ(result.outcome, FetchOutcome::BadSignature);
    EXPECT_FALSE(QFile::exists(updateFolder + file));
    EXPECT_FALSE(QFile::exists(updateFolder + file + ".sig"));
    EXPECT_EQ(FetchFailureText(result, file, true, 5),
              "The file [QUENDA10Update.ini] does not carry a valid Tarnwick signature. It has been deleted; nothing "
              "from it will be installed.");
  }
}

TEST_F(UpdateChannelTest, AServerThatCannotBeVerifiedIsRefused) {
  struct Case {
    const char *name;
    bool selfSigned;
    QString host;
  };
  publish(kProgramDescription, ProgramDescription(4));
  // A self-signed certificate and a connection by IP address instead of host name must both give
  // Insecure. No "230 " reply may appear, so no login was completed.
  for (const Case &c : {Case{"self-signed certificate", true, "localhost"}, Case{"another host name", false, "127.0.0.1"}}) {
    SCOPED_TRACE(c.name);
    startServer(c.selfSigned, {}, c.host);
    settings = config();
    Recorder recorder;
    const FetchResult result = fetch(kProgramDescription, recorder);
    EXPECT_EQ(result.outcome, FetchOutcome::Insecure) << result.text.toStdString();
    EXPECT_TRUE(FetchFailureText(result, kProgramDescription, true, 5)
                    .startsWith("The Tarnwick FTP site could not be verified as the update server ("));
    EXPECT_FALSE(QFile::exists(updateFolder + kProgramDescription));
    EXPECT_TRUE(recorder.replies.filter(QRegularExpression("^230 ")).isEmpty());
  }
}

TEST_F(UpdateChannelTest, FailuresGetTheirMessages) {
  publish(kProgramDescription, ProgramDescription(4));
  // The server is started with stalled.ini as the file whose transfer stalls; with a 1 second
  // timeout that fetch ends as TimedOut.
  startServer(false, "stalled.ini");
  publish("stalled.ini", "x");
  struct Case {
    const char *name;
    QString file;
    std::function<void(UpdateServerConfig &)> change;
    FetchOutcome outcome;
    QString text;
  };
  const Case cases[] = {
      {"missing description", "nothing.ini", {}, FetchOutcome::NotOnServer,
       "Unable to retrieve current version information. Contact Tarnwick for assistance."},
      {"wrong password", kProgramDescription, [](UpdateServerConfig &s) { s.password = "wrong"; },
       FetchOutcome::Unavailable, "The Tarnwick FTP site is temporarily unavailable."},
      {"nobody listening", kProgramDescription, [](UpdateServerConfig &s) { s.port = 1; }, FetchOutcome::Unavailable,
       "The Tarnwick FTP site is temporarily unavailable."},
      {"no server configured", kProgramDescription, [](UpdateServerConfig &s) { s.host.clear(); },
       FetchOutcome::Unavailable, "The Tarnwick FTP site is temporarily unavailable."},
      {"stalled transfer", "stalled.ini", [](UpdateServerConfig &s) { s.timeoutSeconds = 1; }, FetchOutcome::TimedOut,
       "The server has not responded in 1 seconds. Transfer has been terminated. Please try again later."},
  };
  // Each case starts from fresh settings and changes at most one field. The expected message takes
  // the timeout from those settings, so the stalled case reads "1 seconds".
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    settings = config();
    if (c.change) c.change(settings);
    Recorder recorder;
    const FetchResult result = fetch(c.file, recorder);
    EXPECT_EQ(result.outcome, c.outcome) << result.text.toStdString();
    EXPECT_EQ(FetchFailureText(result, c.file, true, settings.timeoutSeconds), c.text);
    EXPECT_FALSE(QFile::exists(updateFolder + c.file));
  }
}

TEST_F(UpdateChannelTest, AbortStopsTheTransferAndKeepsNothing) {
  // 8 MiB is large enough that the abort, requested after the first received bytes, comes well
  // before the end; an aborted fetch keeps no file and gets an empty failure text.
  publish("big.deb", QByteArray(8 * 1024 * 1024, 'b'));
  startAndRead();
  Recorder recorder;
  recorder.abortOnData = true;
  const FetchResult result = fetch("big.deb", recorder);
  EXPECT_EQ(result.outcome, FetchOutcome::Aborted);
  EXPECT_TRUE(FetchFailureText(result, "big.deb", false, 5).isEmpty());
  EXPECT_FALSE(QFile::exists(updateFolder + "big.deb"));
}

TEST_F(UpdateChannelTest, TheProxyCarriesTheConnection) {
  publish(kProgramDescription, ProgramDescription(4));
  startAndRead();
  // The proxy log must name the server's port, which shows the connection really went through the
  // proxy.
  SocksProxy proxy("proxyuser", "proxypass");
  ProxySettings viaProxy{"127.0.0.1", proxy.port(), 5, "proxyuser", "proxypass"};
  Recorder recorder;
  const FetchResult result = fetch(kProgramDescription, recorder, viaProxy);
  ASSERT_EQ(result.outcome, FetchOutcome::Done) << result.text.toStdString();
  EXPECT_TRUE(proxy.log().contains(QString(":%1").arg(server->port()))) << proxy.log().toStdString();

  viaProxy.password = "wrong";
  // The file from the first fetch is removed, so its absence afterwards shows the refused proxy
  // login fetched nothing.
  QFile::remove(updateFolder + kProgramDescription);
  Recorder refused;
  EXPECT_EQ(fetch(kProgramDescription, refused, viaProxy).outcome, FetchOutcome::Unavailable);
  EXPECT_FALSE(QFile::exists(updateFolder + kProgramDescription));
}

TEST(TransferSize, IsReadFromTheOpeningReply) {
  // The size comes from the number in "(N bytes)". The 11-digit count, a reply with no parentheses
  // and non-numeric text all give -1.
  EXPECT_EQ(TransferSizeFromReply("150 Opening BINARY mode data connection for setup.deb (2097152 bytes)"), 2097152);
  EXPECT_EQ(TransferSizeFromReply("150 Opening data connection (12345678901 bytes)"), -1);
  EXPECT_EQ(TransferSizeFromReply("150 File status okay. About to open data connection."), -1);
  EXPECT_EQ(TransferSizeFromReply("150 Opening (many bytes)"), -1);
}
