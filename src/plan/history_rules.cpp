/*
 * Wires the current exam's history table: a displayed result text, a guarded insert with a new
 * key, a change reason for each changed or deleted logged test, the recorder stamp on first store,
 * and the return of that test's reviewed sheet to review. beforePost and beforeDelete keep the
 * test's sheet in changedSheet_; afterPost and afterDelete consume it in sendSheetBackForReview.
 * Each change therefore clears the review of at most one sheet.
 */
#include "plan/history_rules.h"
#include "base/record_key.h"
#include "db/audit_trail.h"
#include "db/connection.h"
#include "db/table.h"
#include "plan/change_reasons.h"
#include "plan/plan_codes.h"
#include "plan/plan_fields.h"
#include <QDateTime>

namespace quenda::plan {

HistoryRules::HistoryRules(const PlanTables &tables, const PlanHooks &hooks) : t_(tables), hooks_(hooks) {
  db::Table &history = t_.history;
  history.addCalculatedField("Measured_Value_Text", db::FieldType::Character, 15).setDisplayLabel("Results");
  history.onCalcFields = [](db::Dataset &d) {
    d.fieldByName("Measured_Value_Text")
        .setValue(MeasuredValueText(d.fieldByName("Test_Type").value(), decimalOf(d.fieldByName("Measured_Value"))));
  };
  history.afterOpen = [](db::Dataset &d) {
    showDecimalsWithThreePlaces(d);
    d.fieldByName("Reference_Test").setDisplayLabel("BL");
  };
  history.beforeInsert = [this](db::Dataset &) { insert_.check(); };
  history.onNewRecord = [](db::Dataset &d) { d.fieldByName("REC_ID").setValue(NewRecordKey()); };
  // Who recorded a new test, set as it is first stored (whatever was typed or imported into
  // these fields); edits and recalculations leave it alone.
  history.beforePost = [stamp = std::move(history.beforePost), this](db::Dataset &d) {
    // A logged test changed keeps the reason in the audit trail.
    const bool changesTest = d.state() == db::DatasetState::Edit && d.isModified();
    // changesTest is read before the stamp handler runs, so the dataset's state on entry decides
    // whether a reason is required.
    if (stamp) stamp(d);
    if (changesTest) {
      RequireChangeReason(t_.history);
      // A sheet number of 0 or below means no sheet is sent back afterwards.
      changedSheet_ = d.fieldByName("Recorded_Sheet").asInteger();
    }
    // Edits stop here; only an inserted test receives the recorder fields.
    if (d.state() != db::DatasetState::Insert) return;
    const QString user = hooks_.userName ? hooks_.userName() : QString();
    // An empty or missing user name is stored as "(unknown)".
    d.fieldByName("Recorded_By").setValue(user.isEmpty() ? QString("(unknown)") : user);
    d.fieldByName("Recorded_On").setValue(QDateTime::currentDateTimeUtc());
    // A new test starts without a sheet, whatever was typed or imported into Recorded_Sheet.
    d.fieldByName("Recorded_Sheet").clear();
  };
  history.beforeDelete = [this](db::Dataset &d) {
    RequireChangeReason(t_.history);
    changedSheet_ = d.fieldByName("Recorded_Sheet").asInteger();
  };
  history.afterPost = [this](db::Dataset &) { sendSheetBackForReview(); };
  history.afterDelete = [this](db::Dataset &) { sendSheetBackForReview(); };
}

// A reviewed sheet whose test changed awaits review again, as a consequence of the change.
void HistoryRules::sendSheetBackForReview() {
  // exchange resets the sheet to 0, so a later post of an unchanged test does not send the same
  // sheet back again.
  const int sheetNo = std::exchange(changedSheet_, 0);
  if (sheetNo <= 0) return;
  const db::AuditCause cause(t_.plant);
  // Only sheets already reviewed are updated; the AuditCause names the change that caused this
  // write.
  t_.plant.exec("UPDATE TestSheet SET ReviewedBy = NULL, ReviewedOn = NULL, Review_Comment = NULL "
                "WHERE SheetNo = ? AND ReviewedBy IS NOT NULL",
                {sheetNo}, "Sending a data sheet back for review");
}

void HistoryRules::insertHistory() {
  // Nothing is appended when no exam is current.
  if (t_.exams.isEmpty()) throw db::Abort();
  insert_.run([this] { t_.history.append(); });
  t_.history.fieldByName("EXAM_ID").setValue(t_.exams.fieldByName("EXAM_ID").value());
  t_.history.fieldByName("COMP_ID").setValue(t_.exams.fieldByName("COMP_ID").value());
}

QString HistoryRules::calcHistoryStatus() const {
  const db::Table &exams = t_.exams;
  const db::Table &history = t_.history;
  LimitFlags flags{};
  // The flags come from the exam, the limits from the test row itself, so a test is judged by the
  // limits stored with it.
  for (LimitKind kind : kLimitKinds) flags[kind] = exams.fieldByName(limitFieldName(kind, LimitField::Flag)).asBoolean();
  return TestStatus(exams.fieldByName("Test_Type").asInteger(), flags, limitsOf(history),
                    decimalOf(history.fieldByName("Measured_Value")));
}

} // namespace quenda::plan
