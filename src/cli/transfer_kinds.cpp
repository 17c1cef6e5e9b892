#include "cli/transfer_kinds.h"
#include "db/connection.h"
#include "db/statement.h"
#include "shell/rights.h"

namespace quenda::cli {

namespace {
const QStringList kStamps = {"Modified", "ModifiedBy"};

const QList<TransferKind> &kinds() {
  static const QList<TransferKind> all = {
      {"examdefs", "EXAMDEFINITION", true, {}, QStringList{"EXAMDEF_ID"} + kStamps, {"RECORD_TYPE", "EXAM_CODE"},
       edEDIns, edEDOpn},
      {"components", "COMPONENTS", false, {}, QStringList{"COMP_ID"} + kStamps, {"Component_Number"}, itCOIns,
       itCOOpn},
      {"exams", "EXAMS", false, {"Component_Number"}, QStringList{"EXAM_ID", "COMP_ID", "EXAMDEF_ID"} + kStamps,
       {"Component_Number", "EXAM_CODE"}, itEXIns, itCOOpn},
      {"surveillances", "SURVEILLANCE", false, {}, QStringList{"SURV_ID"} + kStamps, {"Procedure"}, sdSRIns,
       sdSROpn},
      {"steps", "SURVEILLANCE_STEPS", false, {"Procedure", "Component_Number", "EXAM_CODE"},
       QStringList{"REC_ID", "SURV_ID", "EXAM_ID"} + kStamps, {"Procedure", "Step_Number"}, sdSRMod, sdSROpn},
      {"history", "HISTORY", false, {"Component_Number", "EXAM_CODE"},
       QStringList{"REC_ID", "EXAM_ID", "COMP_ID"} + kStamps, {"Component_Number", "EXAM_CODE", "Test_Date"}, itTTIns,
       itCOOpn},
      {"sheets", "TESTSHEET_DATA", false, {"Procedure", "Logged", "LoggedOn", "LoggedBy", "Component_Number"},
       QStringList{"SURV_ID", "EXAM_ID", "EXAMDEF_ID", "COMP_ID"} + kStamps, {"SheetNo", "SeqNo"}, 0, tsTSOpn},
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
    if (!importable || k.importRight) names << k.name;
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
