// The component editor's commands that create, find, erase and recalculate through the plan
// rules of the data module.
#include "base/prompter.h"
#include "base/prompts.h"
#include "db/field.h"
#include "plan/finally.h"
#include "plan/windows/dlg_component_search.h"
#include "plan/windows/dlg_ist_exam.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan/unique_key_rules.h"
#include "plan/windows/sticky_edit.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"
#include "shell/windows/dlg_show_changes.h"
#include <QComboBox>
#include <stdexcept>

namespace quenda {

namespace {
bool browsingWithRows(const db::Table &table) {
  return table.state() == db::DatasetState::Browse && !table.isEmpty();
}
} // namespace

// Needs a view other than Removed and the insert right. Pending component edits are posted before
// the prompt, whose length is limited to the Component_Number field size. A cancelled or blank
// answer appends nothing; for example, " p-101 " becomes "P-101".
void TfrmISTPlan::newComponent() {
  if (dm_.ComponentsView == cvRemoved || !dm_.HasRight(itCOIns)) return;
  db::Table &comps = dm_.tblComponents;
  dm_.PostPending(comps);
  const std::optional<QString> answer =
      prompter().input(dm_.ComponentsView == cvPump ? "New Pump" : "New Valve", "Enter a unique Component Number...",
                       QString(), comps.fieldByName("Component_Number").size());
  if (!answer) return;
  // The number field takes upper case only, as its entry does.
  const QString number = answer->trimmed().toUpper();
  if (number.isEmpty()) return;
  // An existing number throws before append, so no row is inserted for it.
  if (dm_.ComponentNumberExists(number))
    throw std::runtime_error(plan::NotUniqueMessage(number).toStdString());
  comps.append();
  comps.fieldByName("Component_Number").setValue(number);
}

// Needs a browsed components table with rows; an empty key from the search dialog means nothing
// was chosen.
void TfrmISTPlan::findComponent() {
  db::Table &comps = dm_.tblComponents;
  if (!browsingWithRows(comps)) return;
  const QString key = TdlgComponentSearch::Locate(dm_, windowTitle(), this);
  if (key.isEmpty()) return;
  // The chosen key is found by the primary index; the user's order comes back afterwards.
  const TComponentOrder order = dm_.ComponentsOrder;
  dm_.SetComponentsOrder(coPrimary);
  // The user's order is saved before the switch, so the second lambda can put it back once the
  // lookup has run.
  plan::withRestore([&] { comps.findKey({key}); }, [&] { dm_.SetComponentsOrder(order); });
}

void TfrmISTPlan::deleteComponent() {
  db::Table &comps = dm_.tblComponents;
  // Refused on an empty table, in the Removed view, or without the delete right; the confirmation
  // names the trimmed component number.
  if (comps.isEmpty() || dm_.ComponentsView == cvRemoved || !dm_.HasRight(itCODel)) return;
  const QString number = comps.fieldByName("Component_Number").asString().trimmed();
  if (!ConfirmErase("component # " + number, true, false, dm_.KeyboardVerifyDeletes)) return;
  dm_.EraseComponent();
}

void TfrmISTPlan::setView(int index) {
  // Index 0, 1 and 2 map to Pump, Valve and Removed; any other index, such as -1 from a cleared
  // combo, is ignored. Pending component edits are posted before the view changes.
  static const TComponentView views[] = {cvPump, cvValve, cvRemoved};
  if (index < 0 || index > 2) return;
  dm_.PostPending(dm_.tblComponents);
  dm_.SetComponentsView(views[index]);
}

void TfrmISTPlan::setOrder(int index) {
  if (index < 0 || index > 1) return;
  // Switching the index keeps the current row.
  dm_.SetComponentsOrder(index == 0 ? coCompNo : coSystem);
  // The combo is set only when it differs, so a call from code moves it without setting the same
  // index again.
  if (cbxOrder_->currentIndex() != index) cbxOrder_->setCurrentIndex(index);
}

void TfrmISTPlan::assignExam() {
  db::Table &comps = dm_.tblComponents;
  // Needs a browsed component with rows and the exam insert right. The choices are the exam
  // definitions for the component's trimmed COMP_ID and RECORD_TYPE, and only a chosen key adds an
  // exam.
  if (!browsingWithRows(comps) || !dm_.HasRight(itEXIns)) return;
  dm_.PostPending(dm_.tblExams);
  const QString compId = comps.fieldByName("COMP_ID").asString().trimmed();
  const QString recordType = comps.fieldByName("RECORD_TYPE").asString().trimmed();
  QStringList items;
  dm_.GetExamDefinitionList(items, compId, recordType);
  const std::optional<QString> key =
      TdlgISTExam::Choose(items, recordType, comps.fieldByName("Component_Number").asString(), this);
  if (key) dm_.AddExamFromDefinition(*key);
}

void TfrmISTPlan::deleteExam() {
  if (dm_.tblExams.isEmpty() || !dm_.HasRight(itEXDel)) return;
  if (!ConfirmErase("displayed exam results record", false, false, dm_.KeyboardVerifyDeletes)) return;
  dm_.EraseExam();
}

// Limits and the next-due date are worked out on the exam being edited; the user posts.
void TfrmISTPlan::recalcLimits() {
  if (dm_.tblExams.isEmpty() || !dm_.HasRight(itEXMod)) return;
  // editExam may leave the exam unedited (for example, without the right), so the isEditing check
  // below keeps the calculation off a row that is not in edit.
  if (dm_.tblExams.state() == db::DatasetState::Browse) editExam();
  if (dm_.tblExams.isEditing()) dm_.tblExamsCalcLimits();
}

void TfrmISTPlan::calcNextDue() {
  if (dm_.tblExams.isEmpty() || !dm_.HasRight(itEXMod)) return;
  if (dm_.tblExams.state() == db::DatasetState::Browse) editExam();
  if (dm_.tblExams.isEditing()) dm_.CalcNextTestDue();
}

void TfrmISTPlan::deleteTest() {
  db::Table &tests = dm_.tblHistory;
  if (tests.isEmpty() || !dm_.HasRight(itTTDel)) return;
  if (!ConfirmErase("selected test data record", false, false, dm_.KeyboardVerifyDeletes)) return;
  // The delete retries the lock up to kLockAttempts times; a failed delete stops before any
  // recalculation.
  if (!TryDelete(tests, kLockAttempts, true)) return;
  // The statuses after the erased test depended on it; with no test left there is nothing
  // to walk.
  if (!tests.isEmpty()) dm_.RecalcExamStatus(true);
}

void TfrmISTPlan::showExamChanges() {
  if (dm_.tblExams.isEmpty()) return;
  // The audit trail is filtered to the EXAMS table and the exam's trimmed EXAM_ID; the caption
  // reads, for example, "Exam X of P-101".
  storage::AuditRowFilter filter;
  filter.table = "EXAMS";
  filter.recordKey = dm_.tblExams.fieldByName("EXAM_ID").asString().trimmed();
  ShowChanges(this, dm_.adcPlant, filter,
              QString("Exam %1 of %2").arg(dm_.tblExams.fieldByName("EXAM_CODE").asString().trimmed(),
                                           dm_.tblComponents.fieldByName("Component_Number").asString().trimmed()));
}

void TfrmISTPlan::showTestChanges() {
  if (dm_.tblHistory.isEmpty()) return;
  storage::AuditRowFilter filter;
  // Filtered to the HISTORY table and the test's trimmed REC_ID; the caption shows the test date
  // in ISO form.
  filter.table = "HISTORY";
  filter.recordKey = dm_.tblHistory.fieldByName("REC_ID").asString().trimmed();
  ShowChanges(this, dm_.adcPlant, filter,
              QString("Test of %1 / %2 on %3")
                  .arg(dm_.tblComponents.fieldByName("Component_Number").asString().trimmed(),
                       dm_.tblExams.fieldByName("EXAM_CODE").asString().trimmed(),
                       dm_.tblHistory.fieldByName("Test_Date").asDate().toString(Qt::ISODate)));
}

void TfrmISTPlan::recalcStatus() {
  // Needs a browsed, non-empty history and the test modify right, and runs only after the user
  // confirms the warning.
  if (!browsingWithRows(dm_.tblHistory) || !dm_.HasRight(itTTMod)) return;
  if (!WarningOkCancel("Exam Status and Limits will be recalculated in sequence, starting with the selected Test! Proceed?"))
    return;
  dm_.RecalcExamStatus(true);
}

} // namespace quenda
