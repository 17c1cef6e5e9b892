#pragma once
#include "plan/exam_limits.h"
#include "plan/plan_fields.h"
#include <QDate>
#include <QString>
#include <vector>

namespace quenda::plan {

// What the status walk reads and changes of an exam.
struct WalkExam {
  int testType = int(TestType::Numeric);
  int referenceType = 0;
  LimitRules rules;
  std::optional<Decimal> referenceValue;
  QDate referenceDate;
  LimitValues limits;
  QString status;
  QDate lastTestDate;
  std::optional<Decimal> lastExceptionValue;
  QDate lastExceptionDate;

  LimitFlags flags() const;
  // A new reference value and date; the limits follow it.
  void setReference(const std::optional<Decimal> &value, const QDate &date);
};

// The exam's fields the walk reads, from a record's typed reads (see DatasetValues).
template <class Values>
WalkExam walkExamFrom(const Values &exam) {
  WalkExam e;
  e.testType = exam.integer("Test_Type");
  e.referenceType = exam.integer("Reference_Type");
  e.rules = limitRulesFrom(exam);
  e.referenceValue = exam.decimal("Reference_Value");
  e.referenceDate = exam.date("Reference_Date");
  e.limits = limitsFrom(exam);
  e.status = exam.text("Status");
  e.lastTestDate = exam.date("LastTest_Date");
  e.lastExceptionValue = exam.decimal("LastException_Value");
  e.lastExceptionDate = exam.date("LastException_Date");
  return e;
}

// What it reads and changes of one test of the exam's history.
struct WalkTest {
  QDate testDate;
  bool referenceTest = false;
  std::optional<Decimal> value;
  LimitValues limits;
  QString status;
};

// Recomputes the statuses and limits of the tests (in history order) from tests[from] on, and
// the exam's reference, limits, status, last test and last exception, the way the exam status
// recalculation walks the history:
//  - pass/fail: every test from `from` on is judged; the exam takes the last one's status;
//  - numeric: with Baseline references the walk starts at the nearest baseline test at or
//    before `from` (the first test when there is none), with Floating references the
//    reference first becomes the test before `from`; this happens only when a test follows
//    `from` or when all is set. Each test is judged against the exam's limits at that moment,
//    a baseline test becomes the new reference and resets the exam to "N", a Floating
//    reference moves on to each test, and the exam status only escalates (N, A, R).
// An exam status that is empty (or not a status letter) counts as "N": an exam with tests
// always ends with a status.
// Returns the index of the first test walked; every test from there to the end may have
// changed. Nothing happens (returns tests.size()) when from is outside the tests.
int WalkExamHistory(WalkExam &exam, std::vector<WalkTest> &tests, int from, bool all);

// Where that walk starts, from the tests' baseline marks alone.
int WalkStart(int testType, int referenceType, const std::vector<bool> &baselines, int from, bool all);

} // namespace quenda::plan
