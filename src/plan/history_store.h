#pragma once
#include "db/field_def.h"
#include "db/statement.h"
#include "plan/status_walk.h"
#include <QVariant>
#include <map>
#include <vector>

namespace quenda::db {
class Connection;
}

namespace quenda::plan {

class HistoryFields;

// Tests of one exam in index order (test date, then the order rows came in), with what the
// status walk reads of each; the statuses and limits it writes are not read.
struct History {
  std::vector<qint64> ids;
  std::vector<WalkTest> tests;
};

// Reads the history of exams, the statements prepared once.
class HistoryReader {
public:
  explicit HistoryReader(db::Connection &plant);

  // The whole history of an exam.
  History all(const QVariant &examId);

  // The latest part of an exam's history with a new test put in its place (after every test
  // of its date or before; its id is 0): as much as a walk from the new test on (not all)
  // needs, and the two tests before it. Read from the newest test back, so a test logged
  // after the others costs three rows, not the whole history. index is the new test's place.
  History withNewTest(const QVariant &examId, const WalkTest &test, int testType, int referenceType, int &index);

private:
  HistoryReader(db::Connection &plant, const HistoryFields &fields);
  // Reads tests in the statement's order and hands each to keep(id, test) until it says stop.
  template <class Keep>
  void read(db::Statement &select, const QVariant &examId, Keep keep);

  db::FieldDef dateDef_, baselineDef_, valueDef_;
  db::Statement ascending_, descending_;
};

// Writes the statuses (and, for numeric tests, the limits) of walked tests with the record
// stamp, one statement prepared once.
class TestWriter {
public:
  TestWriter(db::Connection &plant, const QString &user, bool withLimits);
  void write(qint64 rowId, const WalkTest &test);

private:
  TestWriter(db::Connection &plant, const HistoryFields &fields, const QString &user, bool withLimits);
  QVariant encodedLimit(const std::optional<Decimal> &limit);
  QVariant encodedStatus(const QString &status);

  db::Statement update_;
  bool withLimits_;
  db::FieldDef statusDef_, limitDef_;
  std::map<Decimal, QVariant> encoded_;  // a history repeats few limit values; each is encoded once
  std::map<QString, QVariant> statuses_;
};

} // namespace quenda::plan
