#include "plan/exam_recalc.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/table.h"
#include "db/transaction.h"
#include "db/value_codec.h"
#include "plan/finally.h"
#include "plan/plan_fields.h"
#include "plan/row_locks.h"
#include "plan/status_walk.h"
#include <QDateTime>
#include <algorithm>

namespace quenda::plan {

namespace {

const char *const kTestColumns[] = {"Test_Date", "Reference_Test", "Measured_Value", "UR_Limit",
                                    "UA_Limit",  "LA_Limit",       "LR_Limit",       "Status"};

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

// The history of one exam in index order (test date, then the order rows came in).
struct History {
  std::vector<qint64> ids;
  std::vector<WalkTest> tests;
};

History readHistory(db::Connection &plant, const db::Table &history, const QVariant &examId) {
  QStringList columns;
  QList<db::FieldDef> defs;
  for (const char *name : kTestColumns) {
    columns << db::quoteIdentifier(name);
    defs << history.fieldByName(name).def();
  }
  const QString rid = db::quoteIdentifier(db::kRowIdColumn);
  db::Statement select = plant.prepare(
      QString("SELECT %1, %2 FROM HISTORY WHERE EXAM_ID = ? ORDER BY Test_Date, %1").arg(rid, columns.join(", ")),
      "reading the history of an exam");
  select.bind(1, examId);
  History h;
  auto value = [&](int column) { return db::decodeValue(defs[column], select.value(column + 1)); };
  auto decimal = [&](int column) -> std::optional<Decimal> {
    const QVariant v = value(column);
    return v.isNull() ? std::nullopt : std::optional<Decimal>(v.value<Decimal>());
  };
  while (select.step()) {
    h.ids.push_back(select.value(0).toLongLong());
    WalkTest t;
    t.testDate = value(0).toDate();
    t.referenceTest = value(1).toBool();
    t.value = decimal(2);
    for (LimitKind kind : kLimitKinds) t.limits[kind] = decimal(3 + kind);
    t.status = value(7).toString();
    h.tests.push_back(std::move(t));
  }
  return h;
}

} // namespace

ExamRecalc::ExamRecalc(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {}

bool ExamRecalc::run(bool all) {
  db::Table &exams = t_.exams;
  db::Table &history = t_.history;
  if (exams.isEmpty() || history.isEmpty()) return true;
  if (history.isEditing()) history.post();
  const db::Bookmark start = history.bookmark();
  bool done = false;
  history.disableControls();
  withRestore(
      [&] {
        const auto attempt = [&] { recalculate(start.rowId, all); };
        done = hooks_.tryLocked ? hooks_.tryLocked(attempt, true) : (attempt(), true);
      },
      [&] {
        struct Enable {
          db::Table &table;
          ~Enable() { table.enableControls(); }
        } enable{history};
        // What the datasets show follows what is stored, whether it was written or not.
        if (!exams.isEditing()) exams.refresh();
        history.refresh();
        history.gotoBookmark(start);
      });
  return done;
}

void ExamRecalc::recalculate(qint64 startRow, bool all) {
  db::Table &exams = t_.exams;
  RowLockSet locks(t_.plant);
  db::Transaction transaction(t_.plant);
  const bool startedEdit = !exams.isEditing();
  if (startedEdit) exams.edit();
  withRestore(
      [&] {
        History h = readHistory(t_.plant, t_.history, exams.fieldByName("EXAM_ID").value());
        const auto at = std::find(h.ids.begin(), h.ids.end(), startRow);
        const WalkExam before = examOf(exams);
        WalkExam after = before;
        const int first = WalkExamHistory(after, h.tests, int(at - h.ids.begin()), all);
        for (size_t i = size_t(first); i < h.ids.size(); ++i) locks.lock("HISTORY", h.ids[i], &t_.history);

        const db::Table &history = t_.history;
        auto def = [&](const char *name) { return history.fieldByName(name).def(); };
        const QString user = hooks_.userName ? hooks_.userName() : QString();
        const QVariant stamp = db::encodeValue(def("Modified"), QDateTime::currentDateTimeUtc());
        const QVariant by = db::encodeValue(def("ModifiedBy"), user.isEmpty() ? QString("(unknown)") : user);
        db::Statement update = t_.plant.prepare(
            QString("UPDATE HISTORY SET Status = ?, UR_Limit = ?, UA_Limit = ?, LA_Limit = ?, LR_Limit = ?, "
                    "Modified = ?, ModifiedBy = ? WHERE %1 = ?")
                .arg(db::quoteIdentifier(db::kRowIdColumn)),
            "recalculating the history of an exam");
        for (size_t i = size_t(first); i < h.ids.size(); ++i) {
          const WalkTest &test = h.tests[i];
          QVariantList values{db::encodeValue(def("Status"), test.status)};
          for (LimitKind kind : kLimitKinds)
            values << db::encodeValue(def("UR_Limit"), decimalValue(test.limits[kind]));
          values << stamp << by << h.ids[i];
          update.bindAll(values);
          update.exec();
        }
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
