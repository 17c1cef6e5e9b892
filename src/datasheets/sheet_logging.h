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
// current row is the sheet to log), the plan's components, exams and history with their rules,
// and the shared helpers.
struct SheetLogging {
  db::Connection &plant;
  db::Table &sheets;
  db::Table &components;
  db::Table &exams;
  db::Table &history;
  // All components in service are reachable while on (the view of all components); off puts
  // the previous view back.
  std::function<void(bool on)> reachAllComponents;
  // A new history row for the current exam, in insert state.
  std::function<void()> insertHistory;
  // The exam's statuses, reference and limits recomputed from the current history row on;
  // false (after the lock message) when a row stayed locked elsewhere.
  std::function<bool(bool all)> recalcExamStatus;
  // Puts a record into edit state, retrying a lock; false (after the lock message) when it
  // stays locked.
  std::function<bool(db::Dataset &)> tryEdit;
  // Stamps a record before it is posted.
  std::function<void(db::Dataset &)> stamp;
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

// Logs one row of the current sheet (the row's dataset positioned on it) in a transaction of
// its own: false when its component or exam is not found (nothing is written then), or when
// the row is held elsewhere (after the lock message).
bool LogTestSheetRow(const SheetLogging &logging, db::Dataset &row);

// The text shown when a sheet has no answered row.
inline constexpr char kSheetEmptyMessage[] = "Select Data Sheet is empty!";
// The text shown when the sheet was logged elsewhere while this workstation looked at it.
inline constexpr char kSheetAlreadyLoggedMessage[] = "Data Sheet %1 has already been logged.";

} // namespace quenda
