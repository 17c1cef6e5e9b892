/*
 * Recomputes an exam's status, reference and limits by walking its test history from a given test,
 * changing both the exam and the tests. WalkExamHistory picks the pass/fail or the numeric walk.
 * The numeric walk first finds its start with walkStart, which puts back the reference in force
 * there, then judges each test against the exam's current limits, with escalate keeping the exam
 * status from falling. WalkStart gives the same start from the baseline marks alone, without the
 * tests' values.
 */
#include "plan/status_walk.h"
#include "plan/plan_codes.h"

namespace quenda::plan {

namespace {

bool isStatusLetter(const QString &s) { return s == "N" || s == "A" || s == "R"; }

// The exam status after a test judged s: it leaves "N" for anything, goes from "A" only to "R"
// and never comes down.
QString escalate(const QString &current, const QString &s) {
  // An unknown status counts as "N": current "" with s "A" gives "A"; "A" with "N" stays "A"; "R"
  // stays "R" whatever s is.
  const QString c = isStatusLetter(current) ? current : QString("N");
  if (c == "N" || (c == "A" && s == "R")) return s;
  return c;
}

void noteException(WalkExam &exam, const WalkTest &test, const QString &status) {
  // Any judgment other than "N" records the test's value and date as the last exception.
  if (status == "N") return;
  exam.lastExceptionValue = test.value;
  exam.lastExceptionDate = test.testDate;
}

int walkPassFail(WalkExam &exam, std::vector<WalkTest> &tests, int from) {
  const LimitFlags flags = exam.flags();
  for (size_t i = size_t(from); i < tests.size(); ++i) {
    WalkTest &test = tests[i];
    test.status = TestStatus(exam.testType, flags, test.limits, test.value);
    noteException(exam, test, test.status);
    // There is no escalation here: the exam takes each test's status, so the last one stands.
    exam.status = test.status;
  }
  // tests is never empty here, since WalkExamHistory checked that from lies inside it.
  exam.lastTestDate = tests.back().testDate;
  return from;
}

// Where a numeric walk starts, after putting back the reference in force before it.
int walkStart(WalkExam &exam, const std::vector<WalkTest> &tests, int from, bool all) {
  const bool testFollows = size_t(from) + 1 < tests.size();
  // The last test alone, without all, starts at itself with the reference the exam already holds.
  if (!testFollows && !all) return from;
  if (exam.referenceType == kReferenceBaseline) {
    for (int i = from; i >= 0; --i) {
      if (!tests[size_t(i)].referenceTest) continue;
      exam.setReference(tests[size_t(i)].value, tests[size_t(i)].testDate);
      exam.status = "N";
      return i;
    }
    // When there is no baseline test at or before from, the walk restarts at the first test with
    // the exam's reference and status unchanged.
    return 0;
  }
  if (exam.referenceType == kReferenceFloating && from > 0)
    exam.setReference(tests[size_t(from - 1)].value, tests[size_t(from - 1)].testDate);
  return from;
}

int walkNumeric(WalkExam &exam, std::vector<WalkTest> &tests, int from, bool all) {
  const int start = walkStart(exam, tests, from, all);
  const LimitFlags flags = exam.flags();
  for (size_t i = size_t(start); i < tests.size(); ++i) {
    WalkTest &test = tests[i];
    test.status = "N";
    const QString current = exam.status;
    exam.lastTestDate = test.testDate;
    // A baseline test is not judged: it sets the reference, resets the exam to "N" and takes the
    // new limits, keeping its own status "N".
    if (test.referenceTest && exam.referenceType == kReferenceBaseline) {
      exam.setReference(test.value, test.testDate);
      exam.status = "N";
      test.limits = exam.limits;
      continue;
    }
    test.limits = exam.limits;
    // The limits are copied before the floating reference moves, so each test is judged against
    // the previous test's value and becomes the reference for the next.
    if (exam.referenceType == kReferenceFloating) exam.setReference(test.value, test.testDate);
    const QString s = TestStatus(exam.testType, flags, test.limits, test.value);
    test.status = s;
    exam.status = escalate(current, s);
    noteException(exam, test, s);
  }
  exam.lastTestDate = tests.back().testDate;
  return start;
}

} // namespace

LimitFlags WalkExam::flags() const {
  LimitFlags f{};
  for (LimitKind kind : kLimitKinds) f[kind] = rules[kind].flag;
  return f;
}

void WalkExam::setReference(const std::optional<Decimal> &value, const QDate &date) {
  referenceValue = value;
  referenceDate = date;
  limits = CalcLimits(rules, referenceValue);
}

// Mirrors walkStart without the values. For example, with baselines {true,false,true,false} and
// from 3: when all is false, no test follows, so the result is 3; when all is true, the scan back
// finds index 2.
int WalkStart(int testType, int referenceType, const std::vector<bool> &baselines, int from, bool all) {
  if (from < 0 || size_t(from) >= baselines.size()) return int(baselines.size());
  const bool testFollows = size_t(from) + 1 < baselines.size();
  if (testType == TestType::PassFail || referenceType != kReferenceBaseline || (!testFollows && !all)) return from;
  for (int i = from; i >= 0; --i)
    if (baselines[size_t(i)]) return i;
  return 0;
}

int WalkExamHistory(WalkExam &exam, std::vector<WalkTest> &tests, int from, bool all) {
  if (from < 0 || size_t(from) >= tests.size()) return int(tests.size());
  if (exam.testType == TestType::PassFail) return walkPassFail(exam, tests, from);
  return walkNumeric(exam, tests, from, all);
}

} // namespace quenda::plan
