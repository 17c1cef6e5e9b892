#include "plan/exam_recalc.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/table.h"
#include "db/transaction.h"
#include "db/value_codec.h"
#include "plan/finally.h"
#include "plan/plan_codes.h"
#include "plan/plan_fields.h"
#include "plan/row_locks.h"
#include "plan/status_walk.h"
#include <QDateTime>
#include <algorithm>
#include <map>

namespace quenda::plan {

namespace {

WalkExam examOf(const db::Dataset &exams) {
  WalkExam e;
  e.testType = exams.fieldByName("Test_Type").asInteger();
  e.referenceType = exams.fieldByName("Reference_Type").asInteger();
  e.rules = limitRulesOf(exams);
  e.referenceValue = decimalOf(exams.fieldByName("Reference_Value"));
  e.referenceDate = exams.fieldByName("Reference_Date").asDate();
  e.limits = limitsOf(exams);
  e.status = exams.fieldByName("Status").asString();
  e.lastTestDate = exams.fieldByName("LastTest_Date").asDate();
  e.lastExceptionValue = decimalOf(exams.fieldByName("LastException_Value"));
  e.lastExceptionDate = exams.fieldByName("LastException_Date").asDate();
  return e;
}

QVariant decimalValue(const std::optional<Decimal> &value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant dateValue(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

// The history of one exam in index order (test date, then the order rows came in), with what
// the walk reads of each test; the statuses and limits it writes are not read.
struct History {
  std::vector<qint64> ids;
  std::vector<WalkTest> tests;
};

History readHistory(db::Connection &plant, const db::Table &history, const QVariant &examId) {
  const db::FieldDef dateDef = history.fieldByName("Test_Date").def();
  const db::FieldDef baselineDef = history.fieldByName("Reference_Test").def();
  const db::FieldDef valueDef = history.fieldByName("Measured_Value").def();
  db::Statement select = plant.prepare(
      QString("SELECT %1, Test_Date, Reference_Test, Measured_Value FROM HISTORY WHERE EXAM_ID = ? "
              "ORDER BY Test_Date, %1")
          .arg(db::quoteIdentifier(db::kRowIdColumn)),
      "reading the history of an exam");
  select.bind(1, examId);
  History h;
  while (select.step()) {
    h.ids.push_back(select.value(0).toLongLong());
    WalkTest t;
    t.testDate = db::decodeValue(dateDef, select.value(1)).toDate();
    t.referenceTest = db::decodeValue(baselineDef, select.value(2)).toBool();
    const QVariant value = db::decodeValue(valueDef, select.value(3));
    if (!value.isNull()) t.value = value.value<Decimal>();
    h.tests.push_back(std::move(t));
  }
  return h;
}

// Writes the statuses (and, for numeric tests, the limits) of the walked tests with the record
// stamp, one statement prepared once.
class TestWriter {
public:
  TestWriter(db::Connection &plant, const db::Table &history, const QString &user, bool withLimits)
      : update_(plant.prepare(QString("UPDATE HISTORY SET Status = ?, %1Modified = ?, ModifiedBy = ? WHERE %2 = ?")
                                  .arg(withLimits ? "UR_Limit = ?, UA_Limit = ?, LA_Limit = ?, LR_Limit = ?, " : "",
                                       db::quoteIdentifier(db::kRowIdColumn)),
                              "recalculating the history of an exam")),
        withLimits_(withLimits),
        statusDef_(history.fieldByName("Status").def()),
        limitDef_(history.fieldByName("UR_Limit").def()) {
    const int stamp = withLimits ? 6 : 2;
    update_.bind(stamp, db::encodeValue(history.fieldByName("Modified").def(), QDateTime::currentDateTimeUtc()));
    update_.bind(stamp + 1, db::encodeValue(history.fieldByName("ModifiedBy").def(),
                                            user.isEmpty() ? QString("(unknown)") : user));
  }

  void write(qint64 rowId, const WalkTest &test) {
    int column = 1;
    update_.bind(column++, encodedStatus(test.status));
    if (withLimits_)
      for (LimitKind kind : kLimitKinds) update_.bind(column++, encodedLimit(test.limits[kind]));
    update_.bind(column + 2, rowId);  // the stamp keeps the values bound at the start
    update_.exec();
  }

private:
  // A history repeats few limit values; each is encoded once.
  QVariant encodedLimit(const std::optional<Decimal> &limit) {
    if (!limit) return {};
    auto it = encoded_.find(*limit);
    if (it == encoded_.end()) it = encoded_.emplace(*limit, db::encodeValue(limitDef_, decimalValue(limit))).first;
    return it->second;
  }

  QVariant encodedStatus(const QString &status) {
    auto it = statuses_.find(status);
    if (it == statuses_.end()) it = statuses_.emplace(status, db::encodeValue(statusDef_, status)).first;
    return it->second;
  }

  db::Statement update_;
  bool withLimits_;
  db::FieldDef statusDef_, limitDef_;
  std::map<Decimal, QVariant> encoded_;
  std::map<QString, QVariant> statuses_;
};

} // namespace

ExamRecalc::ExamRecalc(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {}

bool ExamRecalc::run(bool all) {
  db::Table &exams = t_.exams;
  db::Table &history = t_.history;
  if (exams.isEmpty() || history.isEmpty()) return true;
  if (history.isEditing()) history.post();
  const db::Bookmark start = history.bookmark();
  bool done = false;
  bool stored = false;  // the exam row was posted through the table and committed
  history.disableControls();
  withRestore(
      [&] {
        const auto attempt = [&] {
          recalculate(start.rowId, all);
          stored = true;
        };
        done = hooks_.tryLocked ? hooks_.tryLocked(attempt, true) : (attempt(), true);
      },
      [&] {
        struct Enable {
          db::Table &table;
          ~Enable() { table.enableControls(); }
        } enable{history};
        // What the datasets show follows what is stored, whether it was written or not; an
        // exam row just posted shows what is stored already.
        if (!stored && !exams.isEditing()) exams.refresh();
        history.refresh();
        history.gotoBookmark(start);
      });
  return done;
}

void ExamRecalc::recalculate(qint64 startRow, bool all) {
  db::Table &exams = t_.exams;
  const QVariant examId = exams.fieldByName("EXAM_ID").value();
  // Nobody else may be editing a test the walk will write: each is checked before the
  // transaction starts (see RequireRowsFree).
  const db::DataVersion read = t_.plant.dataVersion();
  History h = readHistory(t_.plant, t_.history, examId);
  std::vector<bool> baselines;
  for (const WalkTest &test : h.tests) baselines.push_back(test.referenceTest);
  const auto startOf = [&] { return int(std::find(h.ids.begin(), h.ids.end(), startRow) - h.ids.begin()); };
  const int checkFrom = WalkStart(exams.fieldByName("Test_Type").asInteger(),
                                  exams.fieldByName("Reference_Type").asInteger(), baselines, startOf(), all);
  RequireRowsFree(t_.plant, "HISTORY", QVector<qint64>(h.ids.begin() + checkFrom, h.ids.end()));

  db::Transaction transaction(t_.plant);
  // Read again only when another workstation committed in between.
  if (t_.plant.dataVersion() != read) h = readHistory(t_.plant, t_.history, examId);
  const bool startedEdit = !exams.isEditing();
  if (startedEdit) exams.edit();
  withRestore(
      [&] {
        const WalkExam before = examOf(exams);
        WalkExam after = before;
        const int first = WalkExamHistory(after, h.tests, startOf(), all);
        TestWriter writer(t_.plant, t_.history, hooks_.userName ? hooks_.userName() : QString(),
                          after.testType != kTestPassFail);
        for (size_t i = size_t(first); i < h.ids.size(); ++i) writer.write(h.ids[i], h.tests[i]);
        writeExam(before, after);
        exams.post();
        transaction.commit();
      },
      [&] {
        if (startedEdit && exams.isEditing()) exams.cancel();
      });
}

// Writes what the walk changed into the exam record; the limits follow the reference as they
// do for every edit, and the next-due date follows the last test date.
void ExamRecalc::writeExam(const WalkExam &before, const WalkExam &after) {
  db::Table &exams = t_.exams;
  if (after.referenceValue != before.referenceValue)
    setDecimal(exams.fieldByName("Reference_Value"), after.referenceValue);
  if (after.referenceDate != before.referenceDate)
    exams.fieldByName("Reference_Date").setValue(dateValue(after.referenceDate));
  if (after.limits != before.limits) setLimits(exams, after.limits);
  if (after.status != before.status) exams.fieldByName("Status").setValue(after.status);
  if (after.lastExceptionValue != before.lastExceptionValue)
    setDecimal(exams.fieldByName("LastException_Value"), after.lastExceptionValue);
  if (after.lastExceptionDate != before.lastExceptionDate)
    exams.fieldByName("LastException_Date").setValue(dateValue(after.lastExceptionDate));
  // Set also when unchanged: the next-due date is worked out again from it.
  exams.fieldByName("LastTest_Date").setValue(dateValue(after.lastTestDate));
}

} // namespace quenda::plan
