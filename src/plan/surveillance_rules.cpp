/*
 * Wires the surveillance and step datasets to their rules. A new surveillance row gets a fresh
 * key. A new step gets a fresh key, its parent's SURV_ID and the next sequence number. Each step
 * shows component and exam fields through look-ups into one query that joins every exam to its
 * component, plus a description calculated from three of those fields. Steps are appended through
 * insert_, which beforeInsert checks. Erasing first asks an optional hook whether a test sheet
 * holds the surveillance key, then hands over to the cascade.
 */
#include "plan/surveillance_rules.h"
#include "base/record_key.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/table.h"
#include "plan/erase_cascade.h"
#include "plan/plan_codes.h"
#include "plan/plan_messages.h"
#include <stdexcept>

namespace quenda::plan {

namespace {

// Every exam with its component, for the steps' look-ups. Read when the plant/unit opens.
const char *const kExamLookupSql =
    "SELECT ex.EXAM_ID AS exam_id, ex.EXAM_CODE AS exam_code, ex.Archived AS archived, "
    "co.Component_Number AS component_number, co.RECORD_TYPE AS record_type, "
    "CASE co.RECORD_TYPE WHEN 'P' THEN 'Pump' WHEN 'V' THEN 'Valve' ELSE '?' END AS comp_type "
    "FROM EXAMS ex JOIN COMPONENTS co ON ex.COMP_ID = co.COMP_ID ORDER BY ex.EXAM_ID";

// One look-up field on the steps: its name, type and length there, and the column of the exam
// query it copies. The match is the step's EXAM_ID against the query's exam_id.
struct StepLookup {
  const char *name;
  db::FieldType type;
  int length;
  const char *column;
};
// Fields are added in this order, and the calculated description reads three of them by name, so a
// renamed entry must be renamed there too.
const StepLookup kStepLookups[] = {
    {"Component_Number", db::FieldType::Character, 15, "component_number"},
    {"Exam_Code", db::FieldType::Character, 10, "exam_code"},
    {"Archived", db::FieldType::Logical, 1, "archived"},
    {"Record_Type", db::FieldType::Character, 1, "record_type"},
    {"Comp_Type", db::FieldType::Character, 5, "comp_type"},
};

} // namespace

SurveillanceRules::SurveillanceRules(const PlanTables &tables, const PlanHooks &hooks, EraseCascade &cascade)
    : t_(tables), hooks_(hooks), cascade_(cascade) {
  // All five look-ups share this one query; its SQL is set here, before anything opens it.
  db::Query &lookup = t_.examIdLookup;
  lookup.setSql(kExamLookupSql);
  // Labels are set after each open because the query's fields exist only once it is open.
  lookup.afterOpen = [](db::Dataset &d) {
    d.fieldByName("comp_type").setDisplayLabel("Type");
    d.fieldByName("component_number").setDisplayLabel("Component Number");
    d.fieldByName("exam_code").setDisplayLabel("Exam");
  };

  t_.surveillance.onNewRecord = [](db::Dataset &d) { d.fieldByName("SURV_ID").setValue(NewRecordKey()); };
  t_.surveillance.afterOpen = [](db::Dataset &d) {
    d.fieldByName("Procedure").setDisplayLabel("Surveillance No");
    d.fieldByName("Revision_Number").setDisplayLabel("Revision");
  };

  db::Table &steps = t_.survSteps;
  for (const StepLookup &l : kStepLookups)
    steps.addLookupField(l.name, l.type, l.length, {"EXAM_ID", &lookup, "exam_id", l.column});
  steps.addCalculatedField("StepDescription", db::FieldType::Character, 50).setDisplayLabel("Description");
  // The description comes from looked-up values, so it follows the step's EXAM_ID. For example, an
  // exam whose component has RECORD_TYPE 'V' yields Comp_Type "Valve" through the CASE in the SQL,
  // and that is the first argument here.
  steps.onCalcFields = [](db::Dataset &d) {
    d.fieldByName("StepDescription")
        .setValue(StepDescription(d.fieldByName("Comp_Type").asString(), d.fieldByName("Component_Number").asString(),
                                  d.fieldByName("Exam_Code").asString()));
  };
  steps.afterOpen = [](db::Dataset &d) { d.fieldByName("Step_Number").setDisplayLabel("Step Number"); };
  // Reads the highest SeqNo of the current surveillance from the stored table rather than from the
  // dataset, so steps posted by other workstations count too. For example, stored SeqNo values 1,
  // 2 and 5 give lastSeqNo_ 5. When no row comes back, lastSeqNo_ is 0.
  steps.beforeInsert = [this](db::Dataset &) {
    insert_.check();
    db::Statement highest = t_.plant.prepare("SELECT MAX(SeqNo) FROM SURVEILLANCE_STEPS WHERE SURV_ID = ?");
    highest.bind(1, t_.surveillance.fieldByName("SURV_ID").value());
    lastSeqNo_ = highest.step() ? highest.value(0).toInt() : 0;
  };
  // Uses the lastSeqNo_ that beforeInsert left, so the steps above give the new step SeqNo 6. The
  // parent key is copied from the surveillance's current row.
  steps.onNewRecord = [this](db::Dataset &d) {
    d.fieldByName("REC_ID").setValue(NewRecordKey());
    d.fieldByName("SURV_ID").setValue(t_.surveillance.fieldByName("SURV_ID").value());
    d.fieldByName("SeqNo").setValue(lastSeqNo_ + 1);
  };
}

void SurveillanceRules::insertSurvStep() {
  // With no current surveillance there is no parent key to copy, so the insert is aborted before
  // any append.
  if (t_.surveillance.isEmpty()) throw db::Abort();
  insert_.run([this] { t_.survSteps.append(); });
}

bool SurveillanceRules::eraseSurveillance() {
  // Nothing to erase.
  if (t_.surveillance.isEmpty()) return false;
  const QString key = t_.surveillance.fieldByName("SURV_ID").asString();
  // Without a valueExists hook the reference check is skipped and the cascade runs directly.
  if (hooks_.valueExists && hooks_.valueExists(key, "TestSheet", "SURV_ID"))
    throw std::runtime_error(QString(msg::kReferenced).arg(msg::kUsedBySheets).toStdString());
  return cascade_.eraseSurveillance();
}

} // namespace quenda::plan
