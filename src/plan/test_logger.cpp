/*
 * Logs tests straight into HISTORY and EXAMS through prepared row statements. log reads the exam
 * row, which must belong to the component and, when asked, to a component still in service. It
 * then places the new test in the exam's history and walks the status from there. It checks that
 * every row it will write is free, inserts the test, rewrites the later tests the walk changed,
 * and then either updates the exam or keeps its walked state. In keeping mode kept_ carries each
 * exam's state between calls, a test on or after the last test date is walked alone through
 * append, and finish writes each kept exam once. AuditCause scopes link the consequential writes
 * to the audit row of the test that caused them.
 */
#include "plan/test_logger.h"
#include "base/record_key.h"
#include "db/audit_trail.h"
#include "db/connection.h"
#include "db/record_locks.h"
#include "plan/plan_codes.h"
#include <QDateTime>

namespace quenda::plan {

namespace {

// In the order they are read (see walkExamFrom).
QStringList examColumns() {
  // Per limit kind, the three parts Flag, Multiplier and Constant come first, then the reference
  // value and date, then every kind's Limit, then the status and interval fields.
  QStringList columns{"COMP_ID", "Test_Type", "Reference_Type"};
  for (LimitKind kind : kLimitKinds)
    for (LimitField field : {LimitField::Flag, LimitField::Multiplier, LimitField::Constant})
      columns << limitFieldName(kind, field);
  columns << "Reference_Value" << "Reference_Date";
  for (LimitKind kind : kLimitKinds) columns << limitFieldName(kind, LimitField::Limit);
  return columns << "Status" << "LastTest_Date" << "LastException_Value" << "LastException_Date" << "TF_Count"
                 << "TF_DM";
}

// The limit columns, shared by the history insert and the exam update.
QStringList limitColumns() {
  QStringList columns;
  for (LimitKind kind : kLimitKinds) columns << limitFieldName(kind, LimitField::Limit);
  return columns;
}

} // namespace

// exam_ matches by EXAM_ID and COMP_ID and only when the component row exists. With inServiceOnly
// it also requires Removed to be 0, and IFNULL counts a null Removed as in service.
TestLogger::TestLogger(db::Connection &plant, const QString &user, bool inServiceOnly)
    : plant_(plant), user_(user),
      // The exam of the component, when the component may take tests.
      exam_(plant, "EXAMS", examColumns(),
            QString("EXAM_ID = ? AND COMP_ID = ? AND EXISTS (SELECT 1 FROM COMPONENTS c "
                    "WHERE c.COMP_ID = EXAMS.COMP_ID%1)")
                .arg(inServiceOnly ? " AND IFNULL(c.Removed, 0) = 0" : "")),
      insertTest_(plant, "HISTORY",
                  QStringList{"REC_ID", "EXAM_ID", "COMP_ID", "Test_Date", "Test_Type", "Measured_Value", "Procedure",
                              "Procedure_Revision", "Reference_Test", "Notes", "SeqNo", "Status"} +
                      limitColumns() +
                      QStringList{"Modified", "ModifiedBy", "Recorded_By", "Recorded_On", "Recorded_Sheet"},
                  RowWrite::Insert),
      updateExam_(plant, "EXAMS",
                  QStringList{"Reference_Value", "Reference_Date"} + limitColumns() +
                      QStringList{"Status", "LastException_Value", "LastException_Date", "LastTest_Date",
                                  "NextTestDue", "Modified", "ModifiedBy"},
                  RowWrite::Update),
      history_(plant) {
  // One stamp for everything logged together, as the walk's own writes have.
  setRecordStamp(insertTest_, user_);
  // Both statements carry the same user stamp.
  setRecordStamp(updateExam_, user_);
  // Who recorded the test, written once here; later walks leave it alone.
  insertTest_.set("Recorded_By", user_.isEmpty() ? QString("(unknown)") : user_);
  // Set once, so every test this logger inserts shares the construction time as Recorded_On.
  insertTest_.set("Recorded_On", QDateTime::currentDateTimeUtc());
}

std::optional<LoggedTest> TestLogger::log(const NewTest &test) {
  // With a kept state, a test dated on or after the kept last test date is walked from that state
  // alone. A test with an invalid date, or an earlier one, takes the full path: the kept state is
  // first written to the exam row so the full read sees it, and then it is dropped so exam_ reads
  // afresh.
  if (const auto kept = kept_.find(test.examId); kept != kept_.end()) {
    if (test.testDate.isValid() && test.testDate >= kept->exam.lastTestDate) return append(*kept, test);
    // A test among the exam's others: walked from the stored rows, the exam stored first.
    const db::AuditCause cause(plant_, kept->cause);
    writeExam(kept->rowId, kept->exam, kept->intervalCount, kept->intervalUnit);
    kept_.erase(kept);
  }
  // Nothing has been written yet when this fails.
  if (!exam_.read({test.examId, test.compId})) return std::nullopt;
  const QString compId = exam_.text("COMP_ID");
  const qint64 examRow = exam_.rowId();
  // Checks the exam row before any write, so a held exam leaves nothing half logged.
  plant_.locks().requireRowsFree("EXAMS", {examRow});

  // The walk runs first, with the new test in its place, so the test is stored with its
  // status and limits at once.
  LoggedTest logged;
  logged.exam = walkExamFrom(exam_);
  WalkTest walked;
  walked.testDate = test.testDate;
  walked.referenceTest = test.referenceTest;
  walked.value = test.value;
  History h = history_.withNewTest(test.examId, walked, logged.exam.testType, logged.exam.referenceType, logged.index);
  // The walk returns the first place from which tests are rewritten; earlier tests are left as
  // stored.
  const int first = WalkExamHistory(logged.exam, h.tests, logged.index, false);
  QVector<qint64> rewritten;
  // The new test is inserted, not updated, so its place is skipped. For example, with five tests,
  // first 2 and index 3, the rows at places 2 and 4 are rewritten.
  for (size_t i = size_t(first); i < h.ids.size(); ++i)
    if (int(i) != logged.index) rewritten.append(h.ids[i]);
  plant_.locks().requireRowsFree("HISTORY", rewritten);

  // Inserted before the cause scope opens, so the new test's own write is not recorded as a
  // consequence.
  insertTest(test, compId, h.tests[size_t(logged.index)]);
  // What the new test changes in the exam's other tests and in the exam is its consequence.
  const db::AuditCause cause(plant_);
  TestWriter &writer = writerFor(logged.exam.testType);
  for (size_t i = size_t(first); i < h.ids.size(); ++i)
    if (int(i) != logged.index) writer.write(h.ids[i], h.tests[i]);
  // Keeps the walked state with the last audit row written as its cause; the exam row is written
  // later by finish or by a following out-of-order test.
  if (keeping_)
    kept_.insert(test.examId, {examRow, compId, logged.exam, exam_.integer("TF_Count"), exam_.text("TF_DM"),
                               plant_.audit().lastWritten()});
  else
    writeExam(examRow, logged.exam, exam_.integer("TF_Count"), exam_.text("TF_DM"));
  logged.tests = std::move(h.tests);
  return logged;
}

// A test after all of the exam's: the walk from it on needs nothing but the exam's state.
LoggedTest TestLogger::append(KeptExam &kept, const NewTest &test) {
  LoggedTest logged;
  WalkTest walked;
  walked.testDate = test.testDate;
  walked.referenceTest = test.referenceTest;
  walked.value = test.value;
  logged.tests = {walked};
  WalkExamHistory(kept.exam, logged.tests, 0, false);
  insertTest(test, kept.compId, logged.tests.front());
  kept.cause = plant_.audit().lastWritten();
  logged.exam = kept.exam;
  return logged;
}

// Every kept row is checked before any is written, so one held exam stops the whole batch
// unwritten.
void TestLogger::finish() {
  QVector<qint64> rows;
  for (const KeptExam &kept : std::as_const(kept_)) rows.append(kept.rowId);
  plant_.locks().requireRowsFree("EXAMS", rows);
  for (const KeptExam &kept : std::as_const(kept_)) {
    const db::AuditCause cause(plant_, kept.cause);
    writeExam(kept.rowId, kept.exam, kept.intervalCount, kept.intervalUnit);
  }
  kept_.clear();
}

// Empty notes, no seqNo, and a sheetNo of 0 or less are each stored as NULL.
void TestLogger::insertTest(const NewTest &test, const QString &compId, const WalkTest &walked) {
  insertTest_.set("REC_ID", NewRecordKey());
  insertTest_.set("EXAM_ID", test.examId);
  insertTest_.set("COMP_ID", compId);
  insertTest_.setDate("Test_Date", test.testDate);
  insertTest_.set("Test_Type", test.testType);
  insertTest_.setDecimal("Measured_Value", test.value);
  insertTest_.set("Procedure", test.procedure);
  insertTest_.set("Procedure_Revision", test.revision);
  insertTest_.set("Reference_Test", test.referenceTest);
  insertTest_.set("Notes", test.notes.isEmpty() ? QVariant() : QVariant(test.notes));
  insertTest_.set("SeqNo", test.seqNo ? QVariant(*test.seqNo) : QVariant());
  insertTest_.set("Status", walked.status);
  for (LimitKind kind : kLimitKinds) insertTest_.setDecimal(limitFieldName(kind, LimitField::Limit), walked.limits[kind]);
  insertTest_.set("Recorded_Sheet", test.sheetNo > 0 ? QVariant(test.sheetNo) : QVariant());
  insertTest_.exec();
}

// Created on first use: one writer for pass/fail tests and one for every other type, the last
// argument telling them apart.
TestWriter &TestLogger::writerFor(int testType) {
  std::optional<TestWriter> &writer = testType == TestType::PassFail ? passFailWriter_ : numericWriter_;
  if (!writer) writer.emplace(plant_, user_, testType != TestType::PassFail);
  return *writer;
}

// What the walk changed, and the next-due date worked out again from the last test.
void TestLogger::writeExam(qint64 rowId, const WalkExam &exam, int intervalCount, const QString &intervalUnit) {
  updateExam_.setDecimal("Reference_Value", exam.referenceValue);
  updateExam_.setDate("Reference_Date", exam.referenceDate);
  for (LimitKind kind : kLimitKinds) updateExam_.setDecimal(limitFieldName(kind, LimitField::Limit), exam.limits[kind]);
  updateExam_.set("Status", exam.status);
  updateExam_.setDecimal("LastException_Value", exam.lastExceptionValue);
  updateExam_.setDate("LastException_Date", exam.lastExceptionDate);
  updateExam_.setDate("LastTest_Date", exam.lastTestDate);
  updateExam_.setDate("NextTestDue", NextTestDue(exam.lastTestDate, intervalCount, intervalUnit));
  updateExam_.exec(rowId);
}

} // namespace quenda::plan
