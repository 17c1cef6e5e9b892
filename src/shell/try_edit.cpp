/*
 * Runs a record action under a lock retry loop with the hourglass shown. Only a record lock or a
 * busy database leads to a retry. The pause between tries is a replaceable function that sleeps
 * the thread by default.
 */
#include "shell/try_edit.h"
#include "base/prompts.h"
#include "db/dataset.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "shell/shell_ui.h"
#include <QThread>

namespace quenda {

namespace {
LockRetryWait &retryWait() {
  // The default pause blocks the calling thread, so the windows stay unpainted until the Qt UI
  // installs its own wait.
  static LockRetryWait wait = [](int ms) { QThread::msleep(ulong(ms)); };
  return wait;
}

// The hourglass is turned off in the destructor, so it also goes off when a non-lock error is
// rethrown.
struct Hourglass {
  Hourglass() { shellUi().setHourglass(true); }
  ~Hourglass() { shellUi().setHourglass(false); }
};

bool tryWithRetry(db::Dataset &dataset, int attempts, bool showMessage,
                  void (db::Dataset::*action)()) {
  // The member pointer lets edit and deleteRecord share one retry path.
  return TryLocked([&] { (dataset.*action)(); }, attempts, showMessage);
}
} // namespace

bool TryLocked(const std::function<void()> &action, int attempts, bool showMessage) {
  Hourglass hourglass;
  // Example: attempts 0 or -3 gives one try, and 2 gives two tries.
  const int tries = attempts < 1 ? 1 : attempts;
  for (int i = 0; i < tries; ++i) {
    try {
      action();
      return true;
    } catch (const db::DbError &e) {
      // A database another workstation holds beyond the busy timeout is a lock too.
      if (e.code() != db::ErrorCode::RecordLocked && e.code() != db::ErrorCode::DatabaseBusy) throw;
      // There is no pause after the last try, so two attempts wait 1000 ms once.
      if (i + 1 < tries) retryWait()(1000);
    }
  }
  if (showMessage) ErrorBox("Record is locked by another user. Try again later.");
  return false;
}

void setLockRetryWait(LockRetryWait wait) {
  // An empty function restores the thread-sleeping default.
  retryWait() = wait ? std::move(wait) : [](int ms) { QThread::msleep(ulong(ms)); };
}

bool TryEdit(db::Dataset &dataset, int attempts, bool showMessage) {
  return tryWithRetry(dataset, attempts, showMessage, &db::Dataset::edit);
}

bool TryDelete(db::Dataset &dataset, int attempts, bool showMessage) {
  return tryWithRetry(dataset, attempts, showMessage, &db::Dataset::deleteRecord);
}

} // namespace quenda
