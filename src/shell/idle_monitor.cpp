#include "shell/idle_monitor.h"
#include "db/data_source.h"
#include "db/dataset.h"
#include <algorithm>

namespace quenda {

void IdleMonitor::tick() {
  checkIdleEdits();
  checkApplicationIdle();
}

void IdleMonitor::checkIdleEdits() {
  if (hooks_.autoModify && hooks_.autoModify()) return;
  const int limit = (hooks_.recordIdleMinutes ? hooks_.recordIdleMinutes() : 5) * kTicksPerMinute;
  bool posted = false;
  for (Watched &w : watched_) {
    db::Dataset *dataset = w.source->dataset();
    if (dataset == nullptr || !dataset->isEditing()) continue;
    // The counter is not reset when an edit ends by other means: the ticks spent in edit
    // state add up across edits until this check posts one.
    if (w.counter < limit) {
      ++w.counter;
      continue;
    }
    // The user is being asked about the edit: the post waits for the answer.
    if (hooks_.postsWait && hooks_.postsWait()) continue;
    if (hooks_.postPending) hooks_.postPending(*dataset);
    w.counter = 0;
    posted = true;
  }
  if (posted && hooks_.beep) hooks_.beep();
}

void IdleMonitor::checkApplicationIdle() {
  const int minutes = std::max(hooks_.appIdleMinutes ? hooks_.appIdleMinutes() : 15, 2);
  if (appCounter_ < minutes * kTicksPerMinute) {
    ++appCounter_;
    return;
  }
  appCounter_ = 0;
  if (hooks_.busy && hooks_.busy()) return;
  if (hooks_.beep) hooks_.beep();
  if (hooks_.applicationIdle) hooks_.applicationIdle();
}

void IdleMonitor::resetSource(db::DataSource &source) {
  for (Watched &w : watched_)
    if (w.source == &source) w.counter = 0;
}

} // namespace quenda
