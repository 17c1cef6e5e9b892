/*
 * Wires the installation's exam-definition table to its rules: the constructor hooks open, insert,
 * new-record, post and field-change events, so the view filter, a new definition's defaults and
 * the completeness check apply to every edit made through the table. The view lives in the shared
 * PlanViews; setView changes it and applyView refilters from it. Erasing first asks the hooks
 * whether exams or data sheet lines of the plant use the key, then deletes under the lock retry
 * when a hook for it is set. The list for a component combines two reads on two connections: the
 * plant's exams and the installation's definitions.
 */
#include "plan/exam_definition_rules.h"
#include "base/record_key.h"
#include "db/connection.h"
#include "db/table.h"
#include "plan/finally.h"
#include "plan/plan_fields.h"
#include "plan/plan_messages.h"
#include <QSet>
#include <stdexcept>

namespace quenda::plan {

namespace {

// A definition is usable once it has a code, a name and a test type, and a numeric one
// also a reference type. The caption of the first field missing; empty when none is.
QString missingField(const db::Dataset &d) {
  // Whitespace alone counts as missing, since the value is trimmed before the emptiness test.
  const auto blank = [&d](const char *name) { return d.fieldByName(name).asString().trimmed().isEmpty(); };
  const int testType = d.fieldByName("Test_Type").asInteger();
  const int reference = d.fieldByName("Reference_Type").asInteger();
  // The order of the checks decides which caption is reported when several are missing: a
  // definition with neither code nor name reports "Exam Code".
  if (blank("EXAM_CODE")) return "Exam Code";
  if (blank("Exam_Name")) return "Name";
  if (testType != TestType::Numeric && testType != TestType::PassFail) return "Exam Type";
  // The reference type is only checked for a numeric test; a pass/fail definition passes whatever
  // reference type it holds.
  if (testType == TestType::Numeric && (reference < kReferenceConstant || reference > kReferenceFloating))
    return "Reference Type";
  return {};
}

} // namespace

ExamDefinitionRules::ExamDefinitionRules(const PlanTables &tables, const PlanHooks &hooks, PlanViews &views)
    : t_(tables), hooks_(hooks), views_(views) {
  db::Table &definitions = t_.examDefinition;
  // Applied once now and again before every open, so the table always opens with the view current
  // at that moment.
  applyView();
  definitions.beforeOpen = [this](db::Dataset &) { applyView(); };
  // insert_.check() decides against the switch that insertExamDefinition sets through insert_.run
  // whether an append goes ahead.
  definitions.beforeInsert = [this](db::Dataset &) { insert_.check(); };
  definitions.onNewRecord = [this](db::Dataset &d) {
    d.fieldByName("EXAMDEF_ID").setValue(NewRecordKey());
    d.fieldByName("TF_DM").setValue(QString("D"));
    // The record type follows the view at creation: "V" in the valve view, "P" in any other view.
    d.fieldByName("RECORD_TYPE").setValue(QString(views_.examDefinitions == evValve ? "V" : "P"));
  };
  // The record stamp set by the data module is kept: the check comes before it.
  definitions.beforePost = [stamp = definitions.beforePost](db::Dataset &d) {
    if (const QString missing = missingField(d); !missing.isEmpty())
      throw std::runtime_error(QString(msg::kDefinitionIncomplete).arg(missing).toStdString());
    if (stamp) stamp(d);
  };
  definitions.afterOpen = [](db::Dataset &d) {
    showDecimalsWithThreePlaces(d);
    // A numeric test needs a reference; any other test type has none.
    d.fieldByName("Test_Type").onChange = [](db::Field &testType) {
      db::Field &reference = testType.dataset().fieldByName("Reference_Type");
      if (testType.asInteger() == TestType::Numeric) {
        // A reference type already at or above kReferenceConstant is kept, so re-setting a numeric
        // test does not reset a type the user chose.
        if (reference.asInteger() < kReferenceConstant) reference.setValue(kReferenceConstant);
      } else {
        reference.setValue(kReferenceNone);
      }
    };
  };
}

// An empty filter leaves the table as it is; otherwise filtering is off while the expression is
// replaced and is turned on again by withRestore, also when setFilter throws.
void ExamDefinitionRules::applyView() {
  const QString filter = ExamDefinitionViewFilter(views_.examDefinitions);
  if (filter.isEmpty()) return;
  db::Table &definitions = t_.examDefinition;
  definitions.setFiltered(false);
  withRestore([&] { definitions.setFilter(filter); }, [&] { definitions.setFiltered(true); });
}

// The view is stored before applyView reads it, and the hook runs last, so a listener finds the
// table already filtered.
void ExamDefinitionRules::setView(TExamDefinitionView view) {
  views_.examDefinitions = view;
  applyView();
  if (hooks_.examDefinitionViewChanged) hooks_.examDefinitionViewChanged();
}

bool ExamDefinitionRules::isEmpty() const {
  return t_.examDefinition.isEmpty();
}

void ExamDefinitionRules::insertExamDefinition() {
  insert_.run([this] { t_.examDefinition.append(); });
}

// False on an empty table; a referenced definition throws before anything is cancelled or deleted.
bool ExamDefinitionRules::eraseExamDefinition() {
  db::Table &definitions = t_.examDefinition;
  if (definitions.isEmpty()) return false;
  const QString key = definitions.fieldByName("EXAMDEF_ID").asString();
  // Without a valueExists hook no reference check is made.
  if (hooks_.valueExists) {
    for (const char *table : {"EXAMS", "TESTSHEET_DATA"})
      if (hooks_.valueExists(key, table, "ExamDef_ID"))
        throw std::runtime_error(QString(msg::kReferenced).arg(msg::kUsedByExams).toStdString());
  }
  // A pending edit is dropped so deleteRecord does not act on a record in edit state.
  if (definitions.isEditing()) definitions.cancel();
  const auto remove = [&] { definitions.deleteRecord(); };
  // With tryLocked its result is returned; without it the delete runs at once and true is
  // returned.
  return hooks_.tryLocked ? hooks_.tryLocked(remove, true) : (remove(), true);
}

void ExamDefinitionRules::getExamDefinitionList(QStringList &list, const QString &componentKey,
                                                const QString &recordType) {
  list.clear();
  if (recordType.isEmpty()) return;
  // What the component carries comes from the plant/unit database, the definitions from the
  // installation's: two bound reads instead of one statement across both.
  QSet<QString> carried;
  // An empty component key leaves carried empty, so every definition of the type is listed.
  if (!componentKey.isEmpty()) {
    db::Statement exams = t_.plant.prepare("SELECT EXAMDEF_ID FROM EXAMS WHERE COMP_ID = ?");
    exams.bind(1, componentKey);
    while (exams.step()) carried.insert(exams.value(0).toString().trimmed());
  }
  db::Statement definitions = t_.ops.prepare(
      "SELECT EXAM_CODE, Exam_Name, EXAMDEF_ID FROM EXAMDEFINITION WHERE RECORD_TYPE = ? ORDER BY EXAM_CODE");
  definitions.bind(1, recordType);
  while (definitions.step()) {
    // Keys are trimmed on both sides so padded values still match.
    const QString key = definitions.value(2).toString().trimmed();
    if (carried.contains(key)) continue;
    // The text is trimmed before the tab is added: code "PV1" and name "Flow" give "[PV1] Flow",
    // and an empty name gives "[PV1]".
    const QString text = ("[" + definitions.value(0).toString() + "] " + definitions.value(1).toString()).trimmed();
    list << text + '\t' + key;
  }
}

} // namespace quenda::plan
