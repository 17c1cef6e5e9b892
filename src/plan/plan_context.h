#pragma once
#include <QString>
#include <functional>

namespace quenda::db {
class Connection;
class Dataset;
class Query;
class Table;
} // namespace quenda::db

namespace quenda::plan {

// The data module's connections and datasets the plan rules work on.
struct PlanTables {
  db::Connection &plant;
  db::Connection &ops;
  db::Table &components;        // the component editor's view (filtered, ordered)
  db::Table &componentsSearch;  // its copy for the locate dialog (same filter)
  db::Table &exams;             // detail of components, index BYSEQNO
  db::Table &history;           // detail of exams, index BYDATE
  db::Table &examDefinition;    // the definitions window's table
  db::Table &edLookup;          // exam definitions by key, for look-ups
  db::Table &surveillance;
  db::Table &survSteps;         // detail of surveillances, index BYSEQNO
  db::Table &testSheetData;     // data sheet lines (erased with their exam)
  db::Query &examIdLookup;      // every exam with its component, for the step look-ups
};

// What the rules ask of the program around them.
struct PlanHooks {
  // Runs an action that takes record locks; a record locked by another user is retried by
  // the program's rule. False when it was still locked at the last attempt, after the lock
  // message when showMessage. Other failures pass on.
  std::function<bool(const std::function<void()> &action, bool showMessage)> tryLocked;
  // The user name for record stamps ("Modified", "ModifiedBy").
  std::function<QString()> userName;
  // Whether value occurs in a column of a plant/unit table (false on any failure).
  std::function<bool(const QString &value, const QString &table, const QString &column)> valueExists;
  // The hourglass cursor around long operations.
  std::function<void(bool on)> hourglass;
  // Announced whenever a view is set.
  std::function<void()> componentsViewChanged;
  std::function<void()> examDefinitionViewChanged;
};

} // namespace quenda::plan
