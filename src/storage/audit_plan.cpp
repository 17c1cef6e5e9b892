/*
 * Builds the audit plan for the program's databases. For each audited table it gives the SQL
 * expressions for a row's key, component number, details and data sheet, with "R." standing for
 * the audited row. Some expressions look up the parent record through ofRecord. It falls back on
 * the parent's shadow table, so rows erased after their parent are still named. The plan also
 * lists the tables and fields the trail skips.
 */
#include "storage/audit_plan.h"
#include "db/catalog.h"

namespace quenda::storage {

namespace {

// A field of the record a row hangs on, also once that record is erased: an erase removes the
// record first and then what hangs on it.
QString ofRecord(const QString &table, const QString &field, const QString &key) {
  // Example: ofRecord("EXAMS", "EXAM_CODE", "EXAM_ID") gives IFNULL((SELECT EXAM_CODE FROM EXAMS
  // WHERE EXAM_ID = R.EXAM_ID), (SELECT EXAM_CODE FROM <shadow of EXAMS> WHERE EXAM_ID = R.EXAM_ID
  // ORDER BY <row id column> DESC LIMIT 1)). The "%1" left in lookup takes each table name
  // afterwards, and the newest shadow row wins.
  const QString lookup = QString("SELECT %1 FROM %2 WHERE %3 = R.%3").arg(field, "%1", key);
  return QString("IFNULL((%1), (%2 ORDER BY %3 DESC LIMIT 1))")
      .arg(lookup.arg(table), lookup.arg(db::Catalog::shadowTableName(table)), db::kRowIdColumn);
}

const QString kComponentOfRow = ofRecord("COMPONENTS", "Component_Number", "COMP_ID");
const QString kExamCodeOfRow = ofRecord("EXAMS", "EXAM_CODE", "EXAM_ID");
const QString kProcedureOfRow = ofRecord("SURVEILLANCE", "Procedure", "SURV_ID");

} // namespace

db::AuditPlan QuendaAuditPlan() {
  db::AuditPlan plan;
  // TESTSHEET_DATA has no single key column, so its key joins the sheet and sequence numbers with
  // "/". PASSWORD is listed as the secret field of QUENDAPS.
  plan.tables = {
      {.table = "COMPONENTS", .key = "R.COMP_ID", .component = "R.Component_Number"},
      {.table = "EXAMS", .key = "R.EXAM_ID", .component = kComponentOfRow, .detail = {"R.EXAM_CODE"}},
      {.table = "HISTORY", .key = "R.REC_ID", .component = kComponentOfRow, .detail = {kExamCodeOfRow, "R.Test_Date"},
       .sheet = "R.Recorded_Sheet"},
      {.table = "SURVEILLANCE", .key = "R.SURV_ID", .detail = {"R.Procedure"}},
      {.table = "SURVEILLANCE_STEPS", .key = "R.REC_ID", .detail = {kProcedureOfRow, "R.Step_Number"}},
      {.table = "TestSheet", .key = "R.SheetNo", .detail = {kProcedureOfRow}, .sheet = "R.SheetNo"},
      {.table = "TESTSHEET_DATA", .key = "R.SheetNo || '/' || R.SeqNo", .component = kComponentOfRow,
       .detail = {"R.EXAM_CODE", "R.Step_Number"}, .sheet = "R.SheetNo"},
      {.table = "QUENDAPS", .key = "R.USERNAME", .secretFields = {"PASSWORD"}},
      {.table = "QUENDAPS_D", .key = "R.QXKey"},
      {.table = "plant", .key = "R.PLANT_CODE", .detail = {"R.PLANT_NAME"}},
      {.table = "STDREPORTS", .key = "R.RecNo", .detail = {"R.MenuName"}},
      {.table = "EXAMDEFINITION", .key = "R.EXAMDEF_ID", .detail = {"R.EXAM_CODE"}},
  };
  plan.skippedTables = {"Rev", "T_RECORDLIST", "T_PLOTS", "T_PLOTPOINTS"};
  plan.skippedFields = {"Modified", "ModifiedBy"};
  return plan;
}

} // namespace quenda::storage
