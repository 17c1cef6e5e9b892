#pragma once
#include <functional>

namespace quenda::db {
class Dataset;
}

namespace quenda {

// How often the windows try a record another user has locked before giving up.
inline constexpr int kLockAttempts = 2;

// Puts the dataset into edit state (TryDelete: deletes its record), retrying a record that
// another user has locked (or a database another workstation holds beyond the busy timeout)
// after a pause of 1000 ms, up to attempts times (0 counts as 1).
// False when every attempt met a lock, after "Record is locked by another user. Try again
// later." when showMessage; any other failure is passed on. The hourglass shows meanwhile.
bool TryEdit(db::Dataset &dataset, int attempts, bool showMessage);
bool TryDelete(db::Dataset &dataset, int attempts, bool showMessage);
// The same retry around any action that takes record locks; an all-or-nothing operation is
// tried again whole.
bool TryLocked(const std::function<void()> &action, int attempts, bool showMessage);

// How the pause between attempts is spent. The windows let pending messages run; tests
// install one that returns at once.
using LockRetryWait = std::function<void(int milliseconds)>;
void setLockRetryWait(LockRetryWait wait);

} // namespace quenda
