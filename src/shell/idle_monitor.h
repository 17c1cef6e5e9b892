#pragma once
#include <functional>
#include <vector>

namespace quenda::db {
class DataSource;
class Dataset;
}

namespace quenda {

// The idle rules, run on every tick of the main window's 5-second timer (12 ticks a minute):
// records left in edit state too long are posted, and a workstation left without input too
// long closes its work and asks for a new login. Driven by tick() so tests need no timers.
class IdleMonitor {
public:
  static constexpr int kTicksPerMinute = 12;

  struct Hooks {
    std::function<int()> recordIdleMinutes;          // DBIDLEMINS
    std::function<int()> appIdleMinutes;             // APIDLEMINS
    std::function<bool()> autoModify;                // suspends the record check
    std::function<bool()> busy;                      // suspends the application time-out
    std::function<void(db::Dataset &)> postPending;  // posts, or cancels a failing post
    std::function<bool()> postsWait;                 // a question about the edit is open
    std::function<void()> beep;
    std::function<void()> applicationIdle;           // close all work and log in again
  };

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // The data sources whose edits are posted when idle, in the order they are checked.
  void watch(db::DataSource &source) { watched_.push_back({&source, 0}); }

  void tick();
  void checkIdleEdits();
  void resetSource(db::DataSource &source);
  // Any key press or mouse movement.
  void resetApplication() { appCounter_ = 0; }
  int applicationCounter() const { return appCounter_; }

private:
  struct Watched {
    db::DataSource *source;
    int counter;
  };
  void checkApplicationIdle();

  Hooks hooks_;
  std::vector<Watched> watched_;
  int appCounter_ = 0;
};

} // namespace quenda
