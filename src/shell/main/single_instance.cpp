#include "shell/main/single_instance.h"
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace quenda {

namespace {
constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(QString socketName, QObject *parent)
    : QObject(parent), socketName_(std::move(socketName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketName() {
  // The runtime folder belongs to the user alone, so another user's copy is never found and
  // nobody else can hold the name.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath("quenda10.instance");
}

bool SingleInstance::claim() {
  if (askRunningCopy()) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readRequests);
  if (!server_->listen(socketName_)) {
    // Nobody answered, so the name is left over from a copy that did not end cleanly.
    QLocalServer::removeServer(socketName_);
    server_->listen(socketName_);
  }
  return true;
}

bool SingleInstance::askRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(socketName_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kRaiseRequest);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::readRequests() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    const auto readLines = [this, socket] {
      while (socket->canReadLine())
        if (socket->readLine() == kRaiseRequest) emit raiseRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, readLines);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The request may have arrived together with the connection.
    readLines();
  }
}

} // namespace quenda
