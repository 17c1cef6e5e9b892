/*
 * Wires the current component's exam table: lookup and calculated fields for display, a guarded
 * insert that numbers a new exam after the component's highest SeqNo, the defaults of a new
 * record, and a post check that demands a change reason. After each open wireFields hooks the
 * limit inputs to calcLimits and the interval inputs to calcNextTestDue, so an edit recomputes the
 * derived fields of the same record. addExamFromDefinition builds on insertExam, copies the
 * definition's fields and posts, cancelling the new record on any failure.
 */
#include "plan/exam_rules.h"
#include "base/record_key.h"
#include "db/audit_trail.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/table.h"
#include "plan/change_reasons.h"
#include "plan/exam_creation.h"
#include "plan/plan_codes.h"
#include "plan/plan_fields.h"
#include <stdexcept>

namespace quenda::plan {

namespace {

bool editing(const db::Dataset &d) { return d.isEditing(); }

} // namespace

ExamRules::ExamRules(const PlanTables &tables, const PlanHooks &) : t_(tables) { wire(); }

void ExamRules::wire() {
  db::Table &exams = t_.exams;
  exams.addLookupField("Exam_Name", db::FieldType::Character, 40,
                       {"EXAMDEF_ID", &t_.edLookup, "EXAMDEF_ID", "Exam_Name"});
  exams.addLookupField("Units", db::FieldType::Character, 10,
                       {"EXAMDEF_ID", &t_.edLookup, "EXAMDEF_ID", "Units"});
  exams.addCalculatedField("Exam_CodeName", db::FieldType::Character, 50);
  exams.addCalculatedField("ReferenceTypeName", db::FieldType::Character, 25);
  // Exam_Name here is the lookup field added above, resolved through edLookup by EXAMDEF_ID.
  exams.onCalcFields = [](db::Dataset &d) {
    d.fieldByName("Exam_CodeName")
        .setValue(ExamCodeName(d.fieldByName("EXAM_CODE").asString(), d.fieldByName("Exam_Name").asString()));
    d.fieldByName("ReferenceTypeName").setValue(ReferenceTypeName(d.fieldByName("Reference_Type").value()));
  };

  // beforeInsert runs before onNewRecord; lastSeqNo_ carries the highest number between them. A
  // stored maximum of 4 gives the new exam 5; a component without exams yields NULL, read as 0, so
  // its first exam gets 1.
  exams.beforeInsert = [this](db::Dataset &) {
    insert_.check();
    // The highest sequence number of the component's exams, as stored now (another
    // workstation's new exam included).
    db::Statement highest = t_.plant.prepare("SELECT MAX(SeqNo) FROM EXAMS WHERE COMP_ID = ?");
    // The component's key comes from the components table, since the new exam's COMP_ID is set by
    // insertExam only after append.
    highest.bind(1, t_.components.fieldByName("COMP_ID").value());
    lastSeqNo_ = highest.step() ? highest.value(0).toInt() : 0;
  };
  exams.onNewRecord = [this](db::Dataset &d) {
    d.fieldByName("EXAM_ID").setValue(NewRecordKey());
    d.fieldByName("SeqNo").setValue(lastSeqNo_ + 1);
    d.fieldByName("TF_DM").setValue(QString("D"));
    d.fieldByName("Archived").setValue(false);
    // A new exam is Normal until a test says otherwise: an exam never shows an empty status.
    d.fieldByName("Status").setValue(QString("N"));
  };
  exams.afterOpen = [this](db::Dataset &d) { wireFields(d); };
  // What judges the logged tests changes only with a reason; a recalculation names its cause.
  exams.beforePost = [stamp = std::move(exams.beforePost), this](db::Dataset &d) {
    if (stamp) stamp(d);
    if (!t_.plant.audit().hasCause() && ChangesJudgementOfLoggedTests(t_.exams)) RequireChangeReason(t_.exams);
  };
}

void ExamRules::wireFields(db::Dataset &exams) {
  showDecimalsWithThreePlaces(exams);
  // Set after each open, on the fields the dataset has opened with.
  exams.fieldByName("Reference_Value").onChange = [this](db::Field &) { calcLimits(); };
  for (LimitKind kind : kLimitKinds)
    for (LimitField field : {LimitField::Flag, LimitField::Multiplier, LimitField::Constant})
      exams.fieldByName(limitFieldName(kind, field)).onChange = [this](db::Field &) { calcLimits(); };
  for (const char *name : {"LastTest_Date", "TF_Count", "TF_DM"})
    exams.fieldByName(name).onChange = [this](db::Field &) { calcNextTestDue(); };
}

void ExamRules::insertExam(const QString &examDefId) {
  // Nothing is appended when no component is current.
  if (t_.components.isEmpty()) throw db::Abort();
  insert_.run([this] { t_.exams.append(); });
  // The keys are set after append, so they follow the component current at this call.
  t_.exams.fieldByName("COMP_ID").setValue(t_.components.fieldByName("COMP_ID").value());
  t_.exams.fieldByName("EXAMDEF_ID").setValue(examDefId);
}

void ExamRules::addExamFromDefinition(const QString &examDefId) {
  db::Query definition(t_.ops);
  definition.setSql("SELECT * FROM EXAMDEFINITION WHERE EXAMDEF_ID = :Key");
  // The key is trimmed for the lookup; the error message shows it as given.
  definition.setParam("Key", examDefId.trimmed());
  definition.open();
  // Checked before insertExam, so an unknown key leaves the exam table untouched.
  if (definition.isEmpty())
    throw std::runtime_error(QString("Exam definition [%1] not found.").arg(examDefId).toStdString());
  insertExam(examDefId);
  try {
    // Each copy fires the rules, in this order.
    for (const QString &name : ExamFieldsFromDefinition())
      t_.exams.fieldByName(name).setValue(definition.fieldByName(name).value());
    // A failing post, such as a refused change reason, reaches the catch, which cancels the insert
    // and rethrows.
    t_.exams.post();
  } catch (...) {
    if (t_.exams.isEditing()) t_.exams.cancel();
    throw;
  }
}

// calculating_ stops re-entry: setLimits writes limit fields whose onChange calls calcLimits
// again. Done clears the flag on every exit, including a throw.
void ExamRules::calcLimits() {
  db::Table &exams = t_.exams;
  if (!editing(exams) || calculating_) return;
  calculating_ = true;
  struct Done {
    bool &flag;
    ~Done() { flag = false; }
  } done{calculating_};
  LimitValues limits;
  try {
    limits = CalcLimits(limitRulesOf(exams), decimalOf(exams.fieldByName("Reference_Value")));
  } catch (const std::overflow_error &) {
    // The overflow from CalcLimit is reported as a message about this reference value; the limit
    // fields are then not written.
    throw std::runtime_error("The acceptance limits of this reference value are too large to store.");
  }
  setLimits(exams, limits);
}

// An invalid due date clears the field: a TF_Count of 0 or no last test date leaves NextTestDue
// empty; a count of 3 with TF_DM "M" gives the date three months after the last test.
void ExamRules::calcNextTestDue() {
  db::Table &exams = t_.exams;
  if (!editing(exams)) return;
  const QDate due = NextTestDue(exams.fieldByName("LastTest_Date").asDate(),
                                exams.fieldByName("TF_Count").asInteger(),
                                exams.fieldByName("TF_DM").asString());
  db::Field &next = exams.fieldByName("NextTestDue");
  if (due.isValid()) next.setValue(due);
  else next.clear();
}

} // namespace quenda::plan
