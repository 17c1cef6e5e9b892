/*
 * Runs one fetchSigned call on a std::thread and relays its progress to the transfer's own thread
 * as queued signals. Each run gets a generation number, and every queued signal checks it when
 * delivered. Once start or abort moves the number on, anything the older run still posts is
 * dropped.
 */
#include "admin/update_transfer.h"
#include "admin/update_channel.h"

namespace quenda {

namespace {

// Hands what the worker learns to the transfer's own thread.
class QueuedObserver : public FetchObserver {
public:
  QueuedObserver(UpdateTransfer &transfer, std::atomic<bool> &abort, std::function<bool()> current)
      : transfer_(transfer), abort_(abort), current_(std::move(current)) {}
  void serverReply(const QString &line) override {
    post([line](UpdateTransfer &t) { emit t.serverReply(line); });
  }
  void transferStarted(qint64 size) override {
    post([size](UpdateTransfer &t) { emit t.transferStarted(size); });
  }
  void received(qint64 bytes) override {
    post([bytes](UpdateTransfer &t) { emit t.received(bytes); });
  }
  bool abortRequested() override { return abort_; }
  void post(std::function<void(UpdateTransfer &)> signal) {
    UpdateTransfer *t = &transfer_;
    // The lambda runs later on the thread owning the transfer, so current is evaluated at
    // delivery, not when posting.
    QMetaObject::invokeMethod(t, [t, signal, current = current_] {
      if (current()) signal(*t);
    }, Qt::QueuedConnection);
  }

private:
  UpdateTransfer &transfer_;
  std::atomic<bool> &abort_;
  std::function<bool()> current_;
};

} // namespace

UpdateTransfer::UpdateTransfer(QObject *parent) : QObject(parent) {}

UpdateTransfer::~UpdateTransfer() {
  abort_ = true;
  join();
}

void UpdateTransfer::join() {
  if (worker_.joinable()) worker_.join();
}

void UpdateTransfer::start(const UpdateServerConfig &server, const ProxySettings &proxy, const QString &folder,
                           const QString &name) {
  abort_ = true;
  // Waits until the previous worker has noticed the abort flag and returned, and only then clears
  // the flag for the new run.
  join();
  abort_ = false;
  running_ = true;
  const quint64 generation = ++generation_;
  auto current = [this, generation] { return generation_ == generation; };
  worker_ = std::thread([=, this] {
    QueuedObserver observer(*this, abort_, current);
    UpdateChannel channel(server, proxy, folder);
    const FetchResult result = channel.fetchSigned(name, observer);
    observer.post([result, this](UpdateTransfer &t) {
      // Runs only if this run is still current, so an aborted run leaves running_ as abort set it.
      running_ = false;
      emit t.finished(result);
    });
  });
}

void UpdateTransfer::abort() {
  abort_ = true;
  running_ = false;
  // Does not wait for the worker: it keeps going until the fetch polls abortRequested, and is
  // joined by the next start or by the destructor.
  ++generation_;
}

} // namespace quenda
