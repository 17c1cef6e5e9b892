#include "cli/transfer_kinds.h"
#include "cli/importer_rows.h"
#include "db/connection.h"
#include "db/statement.h"
#include "shell/rights.h"

namespace quenda::cli {

namespace {
const QStringList kStamps = {"Modified", "ModifiedBy"};

const QList<TransferKind> &kinds() {
  static const QList<TransferKind> all = {
      {.name = "examdefs", .table = "EXAMDEFINITION", .opsDatabase = true,
       .hidden = QStringList{"EXAMDEF_ID"} + kStamps, .key = {"RECORD_TYPE", "EXAM_CODE"},
       .importRight = edEDIns, .exportRight = edEDOpn, .importRow = ImportExamDefinition},
      {.name = "components", .table = "COMPONENTS", .hidden = QStringList{"COMP_ID"} + kStamps,
       .key = {"Component_Number"}, .importRight = itCOIns, .exportRight = itCOOpn, .required = {"RECORD_TYPE"},
       .importRow = ImportComponent},
      {.name = "exams", .table = "EXAMS", .references = {"Component_Number"},
       .hidden = QStringList{"EXAM_ID", "COMP_ID", "EXAMDEF_ID"} + kStamps, .key = {"Component_Number", "EXAM_CODE"},
       .importRight = itEXIns, .exportRight = itCOOpn, .importRow = ImportExam},
      {.name = "surveillances", .table = "SURVEILLANCE", .hidden = QStringList{"SURV_ID"} + kStamps,
       .key = {"Procedure"}, .importRight = sdSRIns, .exportRight = sdSROpn, .importRow = ImportSurveillance},
      {.name = "steps", .table = "SURVEILLANCE_STEPS", .references = {"Procedure", "Component_Number", "EXAM_CODE"},
       .hidden = QStringList{"REC_ID", "SURV_ID", "EXAM_ID"} + kStamps, .key = {"Procedure", "Step_Number"},
       .importRight = sdSRMod, .exportRight = sdSROpn, .required = {"Component_Number", "EXAM_CODE"},
       .importRow = ImportStep},
      {.name = "history", .table = "HISTORY", .references = {"Component_Number", "EXAM_CODE"},
       .hidden = QStringList{"REC_ID", "EXAM_ID", "COMP_ID"} + kStamps, .key = {"Component_Number", "EXAM_CODE", "Test_Date"},
       .importRight = itTTIns, .exportRight = itCOOpn, .dateOrdered = true, .importRow = ImportTest},
      {.name = "sheets", .table = "TESTSHEET_DATA", .references = {"Procedure", "Logged", "LoggedOn", "Component_Number"},
       .hidden = QStringList{"SURV_ID", "EXAM_ID", "EXAMDEF_ID", "COMP_ID"} + kStamps, .key = {"SheetNo", "SeqNo"},
       .exportRight = tsTSOpn},
  };
  return all;
}
} // namespace

const TransferKind *FindTransferKind(const QString &name) {
  for (const TransferKind &k : kinds())
    if (k.name == name) return &k;
  return nullptr;
}

QStringList TransferKindNames(bool importable) {
  QStringList names;
  for (const TransferKind &k : kinds())
    if (!importable || k.importRow) names << k.name;
  return names;
}

void PlantKeys::read(db::Connection &plant, db::Connection *ops) {
  const auto rows = [](db::Connection &c, const QString &sql, const std::function<void(db::Statement &)> &take) {
    db::Statement s = c.prepare(sql, "Reading keys");
    while (s.step()) take(s);
  };
  rows(plant, "SELECT COMP_ID, Component_Number FROM COMPONENTS",
       [this](db::Statement &s) { componentNumber[s.value(0).toString()] = s.value(1).toString().trimmed(); });
  rows(plant, "SELECT EXAM_ID, COMP_ID, EXAM_CODE FROM EXAMS", [this](db::Statement &s) {
    const QString compId = s.value(1).toString();
    exams[s.value(0).toString()] = Exam{compId, componentNumber.value(compId), s.value(2).toString().trimmed()};
  });
  rows(plant, "SELECT SURV_ID, Procedure FROM SURVEILLANCE",
       [this](db::Statement &s) { procedure[s.value(0).toString()] = s.value(1).toString().trimmed(); });
  if (ops)
    rows(*ops, "SELECT EXAMDEF_ID, RECORD_TYPE, EXAM_CODE FROM EXAMDEFINITION", [this](db::Statement &s) {
      examDefinition[s.value(0).toString()] = s.value(1).toString().trimmed() + "/" + s.value(2).toString().trimmed();
    });
}

} // namespace quenda::cli
