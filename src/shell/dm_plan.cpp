// The IST plan's operations: the data module's names for the rules in src/plan.
#include "plan/ist_plan.h"
#include "shell/data_module.h"
#include "shell/shell_ui.h"
#include "shell/try_edit.h"

namespace quenda {

// Every forwarding method below dereferences plan_, so this must run before any of them.
void TdmOps::wirePlanRules() {
  const plan::PlanTables tables{
      .plant = adcPlant,
      .ops = adcOps,
      .components = tblComponents,
      .componentsSearch = tblComponentsSearch,
      .exams = tblExams,
      .history = tblHistory,
      .examDefinition = tblExamDefinition,
      .edLookup = tblEDLookup,
      .surveillance = tblSurveillance,
      .survSteps = tblSurvSteps,
      .testSheetData = tblTestSheetData,
      .examIdLookup = qryExamIDLookup,
  };
  plan::PlanHooks hooks{
      .tryLocked = [](const std::function<void()> &action, bool showMessage) {
        return TryLocked(action, 2, showMessage);
      },
      .userName = [this] { return userName_; },
      .valueExists = [this](const QString &value, const QString &table, const QString &column) {
        return ValueExists(value, table, column);
      },
      .hourglass = [](bool on) { shellUi().setHourglass(on); },
      .componentsViewChanged = [this] { if (ComponentsOnViewChange) ComponentsOnViewChange(); },
      .examDefinitionViewChanged = [this] { if (ExamDefinitionOnViewChange) ExamDefinitionOnViewChange(); },
  };
  // Calling this again replaces the earlier plan object.
  plan_ = std::make_unique<plan::IstPlan>(tables, std::move(hooks), planViews_);
}

void TdmOps::SetComponentsView(TComponentView view) { plan_->components.setView(view); }
void TdmOps::SetComponentsOrder(TComponentOrder order) { plan_->components.setOrder(order); }
bool TdmOps::ComponentsIsEmpty() const { return plan_->components.isEmpty(); }
bool TdmOps::ComponentNumberExists(const QString &number) { return plan_->components.numberExists(number); }
// Erasing goes through the cascade rather than the components object, which also serves EraseExam.
bool TdmOps::EraseComponent() { return plan_->cascade.eraseComponent(); }

void TdmOps::InsertExam(const QString &examDefId) { plan_->exams.insertExam(examDefId); }
void TdmOps::AddExamFromDefinition(const QString &examDefId) { plan_->exams.addExamFromDefinition(examDefId); }
bool TdmOps::EraseExam() { return plan_->cascade.eraseExam(); }
void TdmOps::tblExamsCalcLimits() { plan_->exams.calcLimits(); }
void TdmOps::CalcNextTestDue() { plan_->exams.calcNextTestDue(); }

void TdmOps::InsertHistory() { plan_->history.insertHistory(); }
QString TdmOps::CalcHistoryStatus() const { return plan_->history.calcHistoryStatus(); }
// all is passed through unchanged; the result is whatever the recalculation returns.
bool TdmOps::RecalcExamStatus(bool all) { return plan_->recalc.run(all); }

void TdmOps::SetExamDefinitionView(TExamDefinitionView view) { plan_->definitions.setView(view); }
bool TdmOps::ExamDefinitionIsEmpty() const { return plan_->definitions.isEmpty(); }
void TdmOps::InsertExamDefinition() { plan_->definitions.insertExamDefinition(); }
bool TdmOps::EraseExamDefinition() { return plan_->definitions.eraseExamDefinition(); }
void TdmOps::GetExamDefinitionList(QStringList &list, const QString &componentKey, const QString &recordType) {
  plan_->definitions.getExamDefinitionList(list, componentKey, recordType);
}

void TdmOps::InsertSurvStep() { plan_->surveillances.insertSurvStep(); }
bool TdmOps::EraseSurveillance() { return plan_->surveillances.eraseSurveillance(); }

} // namespace quenda
