/*
 * Builds the test world for the update tests. It makes throwaway certificates once with openssl
 * and runs the local FTPS server script and a SOCKS proxy as child processes. Each child's port is
 * learned before its constructor returns. UpdateFixture::SetUp generates a signing key pair,
 * writes its public half into the program folder and creates the server and update folders.
 * publish places files in the server folder, with or without a signature. startServer launches the
 * server and writes the Updates settings that point the program at it. TearDown stops the server
 * before the base fixture is torn down.
 */
#include "update_fixture.h"
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds for the openssl command. A time-out or a non-zero exit throws, with
// openssl's stderr in the message.
void runOpenssl(const QStringList &args, const QString &folder) {
  QProcess openssl;
  openssl.setWorkingDirectory(folder);
  openssl.start("openssl", args);
  const bool done = openssl.waitForFinished(60000);
  if (!done || openssl.exitCode() != 0)
    throw std::runtime_error(("openssl " + args.join(' ') + ": " + openssl.readAllStandardError()).toStdString());
}

void writeFile(const QString &path, const QByteArray &content) {
  // Missing parent folders are created first; a failed open or a short write throws.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
    throw std::runtime_error(("cannot write " + path).toStdString());
}

// Listening on port 0 lets the system pick a free port. The probe closes when the function
// returns, which leaves the port for the proxy to take.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

} // namespace

const TestCertificates &TestCertificates::get() {
  // The static folder lives until the binary exits, and the certificates are built on the first
  // call only; later calls return the same paths.
  static TestDir folder;
  static const TestCertificates certificates = [] {
    const QString dir = folder.path();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The CA is a self-signed P-256 certificate, with its key written unencrypted (-nodes) and
    // valid for two days.
    runOpenssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Update Test CA"}, dir);
    runOpenssl(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}, dir);
    // The server certificate names localhost as an alternative name, is not a CA and is for server
    // authentication, so a client that trusts ca.pem accepts it for "localhost".
    writeFile(dir + "server.ext", "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    runOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.pem", "-days", "2", "-extfile", "server.ext"}, dir);
    // The self-signed certificate also names localhost but is not issued by the CA in ca.pem;
    // startServer uses it when selfSigned is true.
    runOpenssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=localhost",
               "-addext", "subjectAltName=DNS:localhost"}, dir);
    return TestCertificates{dir + "ca.pem", dir + "server.pem", dir + "server.key", dir + "self.pem", dir + "self.key"};
  }();
  return certificates;
}

UpdateServer::UpdateServer(const QString &root, const QString &cert, const QString &key, const QString &stall) {
  QStringList args = {QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/admin/updates/update_server.py"), "--root", root, "--cert",
                      cert, "--key", key, "--user", "quenda10", "--password", "s3cret!"};
  if (!stall.isEmpty()) args << "--stall" << stall;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Debian's interpreter: the server's modules come as Debian packages.
  process_.start("/usr/bin/python3", args);
  if (!process_.waitForReadyRead(20000)) throw std::runtime_error("the update server did not start");
  // The script's first line on stdout is the port it listens on; no such line within 20 seconds
  // throws.
  port_ = process_.readLine().trimmed().toInt();
}

UpdateServer::~UpdateServer() {
  // kill is followed by waitForFinished, so the child has ended before the QProcess is destroyed.
  process_.kill();
  process_.waitForFinished();
}

SocksProxy::SocksProxy(const QString &user, const QString &password) {
  port_ = freePort();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start("microsocks", {"-i", "127.0.0.1", "-p", QString::number(port_), "-u", user, "-P", password});
  if (!process_.waitForStarted()) throw std::runtime_error("microsocks did not start");
  // It says nothing when ready: it is ready once it takes a connection.
  for (int attempt = 0; attempt < 100; ++attempt) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
    if (probe.waitForConnected(100)) return;
    QThread::msleep(20);
  }
  throw std::runtime_error("microsocks does not listen");
}

SocksProxy::~SocksProxy() {
  process_.kill();
  process_.waitForFinished();
}

QString SocksProxy::log() {
  // readAll consumes what it reads, so the output is added to log_ and every call returns all the
  // output seen so far; it waits up to 200 ms for new output.
  process_.waitForReadyRead(200);
  log_ += QString::fromUtf8(process_.readAll());
  return log_;
}

void UpdateFixture::SetUp() {
  ShellFixture::SetUp();
  keys = quenda::GenerateUpdateKeys();
  // The public key is written into the program folder, which makes files signed with
  // keys.secretKey trusted.
  writeFile(home + "QuendaUpdate.pub", quenda::KeyFileText("test key", keys.publicKey).toUtf8());
  serverFolder = root.path() + "server/FTPstore/";
  QDir().mkpath(serverFolder);
  updateFolder = root.path() + "Updates/";
  QDir().mkpath(updateFolder);
}

void UpdateFixture::TearDown() {
  server.reset();
  ShellFixture::TearDown();
}

void UpdateFixture::publish(const QString &name, const QByteArray &content, bool sign) {
  writeFile(serverFile(name), content);
  // Any older signature is removed first, so publishing with sign false always leaves the file
  // unsigned.
  QFile::remove(serverFile(name) + ".sig");
  if (sign) quenda::WriteSignatureFile(serverFile(name), keys.secretKey);
}

void UpdateFixture::signWithForeignKey(const QString &name) {
  // The signature comes from a freshly generated key that the program folder does not list.
  quenda::WriteSignatureFile(serverFile(name), quenda::GenerateUpdateKeys().secretKey);
}

void UpdateFixture::startServer(bool selfSigned, const QString &stall, const QString &host) {
  const TestCertificates &c = TestCertificates::get();
  // The old server is stopped before a new one is created.
  server.reset();
  server = std::make_unique<UpdateServer>(root.path() + "server", selfSigned ? c.selfSignedCert : c.serverCert,
                                          selfSigned ? c.selfSignedKey : c.serverKey, stall);
  // Port is the one the script reported, and Installation names the section that the reports tests
  // publish for this workstation.
  writeUpdateSettings({{"Host", host},
                       {"Port", QString::number(server->port())},
                       {"User", kUser},
                       {"Password", kPassword},
                       {"CAFile", c.caFile},
                       {"Installation", "ACME"}});
}

void UpdateFixture::writeUpdateSettings(const QMap<QString, QString> &values) {
  const QString file = quenda::ProgramConfig::fileName(home);
  quenda::IniFile ini = quenda::IniFile::load(file);
  // Each value is set under the Updates section; other keys in the file are kept, because the file
  // is loaded before it is saved.
  for (auto it = values.cbegin(); it != values.cend(); ++it) ini.setValue("Updates", it.key(), it.value());
  ini.save(file);
}

quenda::UpdateServerConfig UpdateFixture::config() const { return quenda::UpdateServerConfig::read(home); }

QByteArray ProgramDescription(int release, const QString &fileName, const QString &sizeKB) {
  // arg(release) fills %1, and then arg(fileName, sizeKB) fills %2 and %3. For example, release 4
  // gives "Release=4". Lines end in CRLF.
  return QString("[updates]\r\nMajVer=10\r\nMinVer=0\r\nRelease=%1\r\nFileName=%2\r\nSizeKB=%3\r\n")
      .arg(release)
      .arg(fileName, sizeKB)
      .toUtf8();
}
