#pragma once
#include "admin/ftps_client.h"
#include <QObject>
#include <atomic>
#include <thread>

namespace quenda {

// One signed fetch (see update_channel.h) run on a worker thread, so that the window stays
// alive; what it tells arrives as signals on the thread that started it. After abort() it
// tells nothing more.
class UpdateTransfer : public QObject {
  Q_OBJECT
public:
  explicit UpdateTransfer(QObject *parent = nullptr);
  ~UpdateTransfer() override;

  void start(const UpdateServerConfig &server, const ProxySettings &proxy, const QString &folder, const QString &name);
  void abort();
  bool running() const { return running_; }

signals:
  void serverReply(const QString &line);
  void transferStarted(qint64 size);
  void received(qint64 bytes);
  void finished(const quenda::FetchResult &result);

private:
  void join();

  std::thread worker_;
  std::atomic<bool> abort_{false};
  bool running_ = false;
  quint64 generation_ = 0;  // signals of an aborted run are dropped
};

} // namespace quenda
