#pragma once
#include "admin/update_config.h"
#include "admin/update_signature.h"
#include "base/ini_file.h"
#include "shell/program_config.h"
#include "shell/shell_fixture.h"
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// The update tests' world: throwaway certificates (a CA, a server certificate of "localhost"
// signed by it, and a self-signed one), a throwaway signing key whose public half the program
// folder trusts, and a local FTPS server over a folder the test fills.

// Made once for the test binary: openssl takes a moment.
struct TestCertificates {
  QString caFile, serverCert, serverKey, selfSignedCert, selfSignedKey;
  static const TestCertificates &get();
};

// The local update server (tests/admin/updates/update_server.py).
class UpdateServer {
public:
  UpdateServer(const QString &root, const QString &cert, const QString &key, const QString &stall = {});
  ~UpdateServer();
  int port() const { return port_; }

private:
  QProcess process_;
  int port_ = 0;
};

// A SOCKS 5 proxy (microsocks) on a free port; what it logged tells which connections it made.
class SocksProxy {
public:
  SocksProxy(const QString &user, const QString &password);
  ~SocksProxy();
  int port() const { return port_; }
  QString log();

private:
  QProcess process_;
  int port_ = 0;
  QString log_;
};

class UpdateFixture : public ShellFixture {
public:
  static constexpr char kUser[] = "quenda10";
  static constexpr char kPassword[] = "s3cret!";

  void SetUp() override;
  void TearDown() override;

  // The server folder's file, signed by the trusted key unless told otherwise.
  void publish(const QString &name, const QByteArray &content, bool sign = true);
  // A signature by another key, as an attacker could make.
  void signWithForeignKey(const QString &name);
  QString serverFile(const QString &name) const { return serverFolder + name; }

  // Starts the server (with the CA-signed certificate unless selfSigned) and writes the
  // program folder's update settings to reach it under host.
  void startServer(bool selfSigned = false, const QString &stall = {}, const QString &host = "localhost");
  void writeUpdateSettings(const QMap<QString, QString> &values);
  quenda::UpdateServerConfig config() const;

  quenda::UpdateKeyPair keys;
  QString serverFolder;  // the server's "FTPstore"
  QString updateFolder;  // where fetched files go
  std::unique_ptr<UpdateServer> server;
};

// A program description offering version 10.0.release (the build is 10.0.3).
QByteArray ProgramDescription(int release, const QString &fileName = "quenda_10.0.4_amd64.deb", const QString &sizeKB = "2048");
