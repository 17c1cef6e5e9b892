#pragma once
#include <QString>
#include <functional>

namespace quenda {

namespace db {
class Connection;
class Dataset;
class Table;
} // namespace db

// What logging a sheet needs of the data module: the plant/unit database, the sheet (its
// current row is the sheet to log), who logs, and the shared lock helpers. The plan's tables
// are written with statements; the caller refreshes its datasets afterwards.
struct SheetLogging {
  db::Connection &plant;
  db::Table &sheets;
  // Named in the record stamps.
  QString userName;
  // Runs an action, again while a record it needs is locked elsewhere; false (after the lock
  // message) when it stays locked.
  std::function<bool(const std::function<void()> &action)> tryLocked;
  // Puts a record into edit state, retrying a lock; false (after the lock message) when it
  // stays locked.
  std::function<bool(db::Dataset &)> tryEdit;
};

enum class SheetLogResult {
  Logged,
  Empty,          // no row has a value: nothing changed
  Locked,         // the sheet or one of its rows is held by another workstation: nothing changed
  AlreadyLogged,  // another workstation logged it meanwhile: nothing changed
};

// Logs the current sheet: every answered row becomes a history row of its exam with the
// exam recalculated, the row gets its evaluation, the sheet is marked logged and its
// unanswered rows go. All of it happens in one transaction while the sheet's record is held,
// so it happens completely and once, or not at all. Messages are shown through the prompter;
// other failures are passed on after everything has been put back.
SheetLogResult LogTestSheet(const SheetLogging &logging);

// Logs one row of the current sheet (the row's dataset positioned on it, posted first when
// edited) in a transaction of its own: false when its component or exam is not found (nothing
// is written then), or when the row is held elsewhere (after the lock message).
bool LogTestSheetRow(const SheetLogging &logging, db::Dataset &row);

// The text shown when a sheet has no answered row.
inline constexpr char kSheetEmptyMessage[] = "Select Data Sheet is empty!";
// The text shown when the sheet was logged elsewhere while this workstation looked at it.
inline constexpr char kSheetAlreadyLoggedMessage[] = "Data Sheet %1 has already been logged.";

} // namespace quenda
