#pragma once
#include "plan/history_store.h"
#include "plan/status_walk.h"
#include "plan/stored_rows.h"
#include <QHash>
#include <optional>

namespace quenda::db {
class Connection;
}

namespace quenda::plan {

// A test to add to an exam's history.
struct NewTest {
  QString examId;
  QString compId;
  QDate testDate;
  int testType = int(TestType::Numeric);
  std::optional<Decimal> value;
  bool referenceTest = false;
  QString procedure;
  QString revision;
  QString notes;
  std::optional<int> seqNo;
  int sheetNo = 0;  // the data sheet it comes from; 0 when none
};

// What logging it gave.
struct LoggedTest {
  WalkExam exam;                // the exam after the walk
  std::vector<WalkTest> tests;  // the latest tests of the exam, as walked and stored
  int index = 0;                // the new test's place in tests
};

// Logs new tests straight into the stored tables, inside the caller's transaction: the history
// row with its record stamp and recorder, the status walk from it on, and the exam's reference, limits,
// status, last exception, last test and next-due date. It does what inserting a history row
// and recalculating the exam from it do through the datasets, at the cost of a few statements
// per test, for logging whole data sheets.
class TestLogger {
public:
  // With inServiceOnly (a data sheet's tests) a component removed from service takes none.
  TestLogger(db::Connection &plant, const QString &user, bool inServiceOnly = true);

  // Nothing is written (nullopt) when the exam is not one of the component's or the component
  // may take no tests. DbError RecordLocked when another user holds the exam or a test
  // the walk would rewrite.
  std::optional<LoggedTest> log(const NewTest &test);

  // For many tests in one transaction (an import): each exam's state stays here from one of
  // its tests to the next, a test after all of its exam's is walked on that state alone, and
  // finish() writes each exam once. Until then the exams' stored status fields lag behind.
  void keepExams() { keeping_ = true; }
  // Writes the kept exams; call it before the transaction commits. DbError RecordLocked when
  // another user holds one of them.
  void finish();

private:
  struct KeptExam {
    qint64 rowId;
    QString compId;
    WalkExam exam;
    int intervalCount;
    QString intervalUnit;
    qint64 cause = 0;  // the audit row of the last test logged for it
  };
  void insertTest(const NewTest &test, const QString &compId, const WalkTest &walked);
  TestWriter &writerFor(int testType);
  void writeExam(qint64 rowId, const WalkExam &exam, int intervalCount, const QString &intervalUnit);
  LoggedTest append(KeptExam &kept, const NewTest &test);

  db::Connection &plant_;
  QString user_;
  RowSelect exam_;
  RowWrite insertTest_;
  RowWrite updateExam_;
  HistoryReader history_;
  std::optional<TestWriter> numericWriter_, passFailWriter_;
  bool keeping_ = false;
  QHash<QString, KeptExam> kept_;  // by EXAM_ID
};

} // namespace quenda::plan
