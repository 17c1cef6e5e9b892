#include "plan/test_logger.h"
#include "base/record_key.h"
#include "db/connection.h"
#include "db/record_locks.h"
#include "plan/plan_codes.h"

namespace quenda::plan {

namespace {

QStringList examColumns() {
  QStringList columns{"COMP_ID",         "Test_Type",          "Reference_Type", "Reference_Value",
                      "Reference_Date",  "Status",             "LastTest_Date",  "LastException_Value",
                      "LastException_Date", "TF_Count",        "TF_DM"};
  for (LimitKind kind : kLimitKinds)
    for (const char *part : {"_Flag", "_Multiplier", "_Constant", "_Limit"}) columns << limitPrefix(kind) + part;
  return columns;
}

QStringList limitColumns() {
  QStringList columns;
  for (LimitKind kind : kLimitKinds) columns << limitPrefix(kind) + "_Limit";
  return columns;
}

} // namespace

TestLogger::TestLogger(db::Connection &plant, const QString &user)
    : plant_(plant), user_(user), exam_(plant, "EXAMS", examColumns(), "EXAM_ID = ?"),
      component_(plant, "COMPONENTS", {"Removed"}, "COMP_ID = ?"),
      insertTest_(plant, "HISTORY",
                  {"REC_ID", "EXAM_ID", "COMP_ID", "Test_Date", "Test_Type", "Measured_Value", "Procedure",
                   "Procedure_Revision", "Reference_Test", "Notes", "Modified", "ModifiedBy"},
                  RowWrite::Insert),
      updateExam_(plant, "EXAMS",
                  QStringList{"Reference_Value", "Reference_Date", "Status", "LastException_Value",
                              "LastException_Date", "LastTest_Date", "NextTestDue", "Modified", "ModifiedBy"} +
                      limitColumns(),
                  RowWrite::Update),
      history_(plant) {}

std::optional<LoggedTest> TestLogger::log(const NewTest &test) {
  // The component must be in service and carry the exam.
  if (!component_.read({test.compId}) || component_.boolean("Removed")) return std::nullopt;
  if (!exam_.read({test.examId}) || exam_.text("COMP_ID") != test.compId) return std::nullopt;
  const qint64 examRow = exam_.rowId();
  plant_.locks().requireRowsFree("EXAMS", {examRow});

  insertTest_.set("REC_ID", NewRecordKey());
  insertTest_.set("EXAM_ID", test.examId);
  insertTest_.set("COMP_ID", exam_.value("COMP_ID"));
  insertTest_.setDate("Test_Date", test.testDate);
  insertTest_.set("Test_Type", test.testType);
  insertTest_.setDecimal("Measured_Value", test.value);
  insertTest_.set("Procedure", test.procedure);
  insertTest_.set("Procedure_Revision", test.revision);
  insertTest_.set("Reference_Test", test.referenceTest);
  insertTest_.set("Notes", test.notes.isEmpty() ? QVariant() : QVariant(test.notes));
  setRecordStamp(insertTest_, user_);
  const qint64 newRow = insertTest_.exec();

  LoggedTest logged;
  logged.exam = walkExamFrom(exam_);
  History h = history_.from(test.examId, newRow, logged.exam.testType, logged.exam.referenceType, logged.index);
  const int first = WalkExamHistory(logged.exam, h.tests, logged.index, false);
  QVector<qint64> rewritten;
  for (size_t i = size_t(first); i < h.ids.size(); ++i)
    if (h.ids[i] != newRow) rewritten.append(h.ids[i]);
  plant_.locks().requireRowsFree("HISTORY", rewritten);

  TestWriter &writer = writerFor(logged.exam.testType);
  for (size_t i = size_t(first); i < h.ids.size(); ++i) writer.write(h.ids[i], h.tests[i]);
  writeExam(examRow, logged.exam);
  logged.tests = std::move(h.tests);
  return logged;
}

TestWriter &TestLogger::writerFor(int testType) {
  std::optional<TestWriter> &writer = testType == kTestPassFail ? passFailWriter_ : numericWriter_;
  if (!writer) writer.emplace(plant_, user_, testType != kTestPassFail);
  return *writer;
}

// What the walk changed, and the next-due date worked out again from the last test.
void TestLogger::writeExam(qint64 rowId, const WalkExam &exam) {
  updateExam_.setDecimal("Reference_Value", exam.referenceValue);
  updateExam_.setDate("Reference_Date", exam.referenceDate);
  for (LimitKind kind : kLimitKinds) updateExam_.setDecimal(limitPrefix(kind) + "_Limit", exam.limits[kind]);
  updateExam_.set("Status", exam.status);
  updateExam_.setDecimal("LastException_Value", exam.lastExceptionValue);
  updateExam_.setDate("LastException_Date", exam.lastExceptionDate);
  updateExam_.setDate("LastTest_Date", exam.lastTestDate);
  updateExam_.setDate("NextTestDue",
                      NextTestDue(exam.lastTestDate, exam_.integer("TF_Count"), exam_.text("TF_DM")));
  setRecordStamp(updateExam_, user_);
  updateExam_.exec(rowId);
}

} // namespace quenda::plan
