/*
 * Holds the fixed table of transfer kinds and looks them up by name. kinds() builds the list once,
 * on first use, as a function-local static, so the pointers FindTransferKind hands out stay valid
 * for the rest of the run. TransferKindNames lists every kind, or only those with an importRow
 * function; "sheets" has none and so can only be exported.
 */
#include "cli/transfer_kinds.h"
#include "cli/importer_rows.h"
#include "shell/rights.h"

namespace quenda::cli {

namespace {
// The change-stamp columns, appended to the hidden list of each kind below, so no kind's files
// carry them.
const QStringList kStamps = {"Modified", "ModifiedBy"};

const QList<TransferKind> &kinds() {
  // The order here is the order TransferKindNames reports. Each kind's joins alias its own table
  // as t. The references and referenceSql lists pair up by position. For example, in "steps"
  // Procedure comes from s.Procedure, and Component_Number comes from c.Component_Number, reached
  // through EXAMS e.
  static const QList<TransferKind> all = {
      {.name = "examdefs", .table = "EXAMDEFINITION", .opsDatabase = true,
       .hidden = QStringList{"EXAMDEF_ID"} + kStamps, .key = {"RECORD_TYPE", "EXAM_CODE"},
       .importRight = edEDIns, .exportRight = edEDOpn, .importRow = ImportExamDefinition},
      {.name = "components", .table = "COMPONENTS", .hidden = QStringList{"COMP_ID"} + kStamps,
       .key = {"Component_Number"}, .importRight = itCOIns, .exportRight = itCOOpn, .required = {"RECORD_TYPE"},
       .importRow = ImportComponent},
      {.name = "exams", .table = "EXAMS", .references = {"Component_Number"},
       .hidden = QStringList{"EXAM_ID", "COMP_ID", "EXAMDEF_ID"} + kStamps, .key = {"Component_Number", "EXAM_CODE"},
       .importRight = itEXIns, .exportRight = itCOOpn, .referenceSql = {"c.Component_Number"},
       .joins = "LEFT JOIN COMPONENTS c ON c.COMP_ID = t.COMP_ID", .importRow = ImportExam},
      {.name = "surveillances", .table = "SURVEILLANCE", .hidden = QStringList{"SURV_ID"} + kStamps,
       .key = {"Procedure"}, .importRight = sdSRIns, .exportRight = sdSROpn, .importRow = ImportSurveillance},
      {.name = "steps", .table = "SURVEILLANCE_STEPS", .references = {"Procedure", "Component_Number", "EXAM_CODE"},
       .hidden = QStringList{"REC_ID", "SURV_ID", "EXAM_ID"} + kStamps, .key = {"Procedure", "Step_Number"},
       .importRight = sdSRMod, .exportRight = sdSROpn, .referenceSql = {"s.Procedure", "c.Component_Number", "e.EXAM_CODE"},
       .joins = "LEFT JOIN SURVEILLANCE s ON s.SURV_ID = t.SURV_ID LEFT JOIN EXAMS e ON e.EXAM_ID = t.EXAM_ID "
                "LEFT JOIN COMPONENTS c ON c.COMP_ID = e.COMP_ID",
       .required = {"Component_Number", "EXAM_CODE"}, .importRow = ImportStep},
      {.name = "history", .table = "HISTORY", .references = {"Component_Number", "EXAM_CODE"},
       .hidden = QStringList{"REC_ID", "EXAM_ID", "COMP_ID"} + kStamps, .key = {"Component_Number", "EXAM_CODE", "Test_Date"},
       .importRight = itTTIns, .exportRight = itCOOpn, .referenceSql = {"c.Component_Number", "e.EXAM_CODE"},
       .joins = "LEFT JOIN COMPONENTS c ON c.COMP_ID = t.COMP_ID LEFT JOIN EXAMS e ON e.EXAM_ID = t.EXAM_ID",
       .dateOrdered = true, .importRow = ImportTest},
      {.name = "sheets", .table = "TESTSHEET_DATA",
       .references = {"Procedure", "Logged", "LoggedOn", "LoggedBy", "Component_Number"},
       .hidden = QStringList{"SURV_ID", "EXAM_ID", "EXAMDEF_ID", "COMP_ID"} + kStamps, .key = {"SheetNo", "SeqNo"},
       .exportRight = tsTSOpn, .referenceSql = {"s.Procedure", "h.Logged", "h.LoggedOn", "h.LoggedBy", "c.Component_Number"},
       .joins = "LEFT JOIN TestSheet h ON h.SheetNo = t.SheetNo LEFT JOIN SURVEILLANCE s ON s.SURV_ID = h.SURV_ID "
                "LEFT JOIN COMPONENTS c ON c.COMP_ID = t.COMP_ID"},
  };
  return all;
}
} // namespace

// Linear, case-sensitive search over the static list. The pointer refers into that list and must
// not be freed.
const TransferKind *FindTransferKind(const QString &name) {
  for (const TransferKind &k : kinds())
    if (k.name == name) return &k;
  return nullptr;
}

// With importable false every name comes back; with true only kinds that can be read in, which
// here is all but "sheets".
QStringList TransferKindNames(bool importable) {
  QStringList names;
  for (const TransferKind &k : kinds())
    if (!importable || k.importRow) names << k.name;
  return names;
}

} // namespace quenda::cli
