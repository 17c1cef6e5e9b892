/*
 * Edits the surveillance procedures of the open plant/unit and their ordered steps through the
 * data module's surveillance and steps tables. Open keeps a single window: a static QPointer names
 * it, the constructor sets it, and the destructor clears it, so once a close deletes the window
 * the next Open builds a new one. While the window is shown, it installs callbacks in the data
 * module so that table state changes restyle fields and enable menu items. Hiding it, other than
 * by minimising, posts pending edits and removes those callbacks. Navigator buttons pass through
 * beforeNavigator, which sends insert, edit, delete, cancel and refresh to the window's own
 * commands.
 */
#include "plan/windows/frm_surveillance.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "db/field.h"
#include "plan/windows/dlg_record_select.h"
#include "plan/windows/form_parts.h"
#include "plan/windows/sticky_edit.h"
#include "plan/windows/window_placement.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"
#include "shell/windows/user_guide.h"
#include "widgets/db_date_edit.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include "widgets/incremental_search_edit.h"
#include "widgets/navigator_keys.h"
#include "widgets/run_guarded.h"
#include <QGroupBox>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include "reports/windows/report_commands.h"

namespace quenda {

using plan::bound;
using plan::caption;
using plan::gridColumn;
using plan::named;
using plan::toolButton;
using widgets::NavButton;

namespace {

// The section names given to the placement read and save helpers.
const plan::PlacementSections kPlacement{"frmSurveillance", "frmVendor"};

// A function-local static, so there is one per program; QPointer turns null when the window it
// names is destroyed, which lets Open tell a deleted window from a live one.
QPointer<TfrmSurveillance> &openWindow() {
  static QPointer<TfrmSurveillance> window;
  return window;
}

// The exam look-up is read when the plant/unit opens; it is read again so that exams
// created since then describe their steps too.
void refreshExamLookup(TdmOps &dm) {
  // An inactive look-up is left closed; closing and reopening an active one runs its query again.
  db::Query &lookup = dm.qryExamIDLookup;
  if (!lookup.isActive()) return;
  lookup.close();
  lookup.open();
}

// Active is tested first, so a closed dataset counts as having no row whatever isEmpty would say.
bool hasRow(const db::Dataset &dataset) { return dataset.isActive() && !dataset.isEmpty(); }

} // namespace

TfrmSurveillance::TfrmSurveillance(TdmOps &dm, QWidget *parent) : QMainWindow(parent), dm_(dm) {
  setObjectName("frmSurveillance");
  setWindowTitle("Surveillance Definitions");
  // Closing deletes the window, so the destructor is where placement is saved and the open-window
  // pointer is released.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setMinimumSize(kDefaultWidth, kDefaultHeight);
  plan::LimitToScreen(*this);

  QMenu *menu = menuBar()->addMenu("&Surveillance");
  menu->setObjectName("mnuSurveillance");
  miNew_ = menu->addAction("&New...", this, [this] { RunGuarded([this] { newSurveillance(); }); });
  miNew_->setObjectName("miNew");
  miDelete_ = menu->addAction("&Delete...", this, [this] { RunGuarded([this] { deleteSurveillance(); }); });
  miDelete_->setObjectName("miDelete");
  mnuReports_ = menuBar()->addMenu("&Reports");
  mnuReports_->setObjectName("mnuReports");
  reports::InstallReportMenu(dm_, *mnuReports_, "rgSurveillance", this);

  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  auto *top = new QHBoxLayout;
  auto *btnExit = toolButton(central, "btnExit", "Close", "Close");
  auto *btnHelp = toolButton(central, "btnHelp", "Help", "Help");
  auto *btnNew = toolButton(central, "btnNewSurveillance", "New",
                            "New Surveillance" + widgets::RecordKeysHint(NavButton::Insert));
  navSurveillance_ = named<widgets::DbNavigator>(central, "navSurveillance");
  navSurveillance_->setDataSource(&dm_.dtsSurveillance);
  navSurveillance_->setVisibleButtons({NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Refresh});
  // The New buttons beside the navigators take the new-record keys.
  navSurveillance_->reachByKey(NavButton::Insert);
  plan::addStampButton(navSurveillance_, &dm_.tblSurveillance);
  // The surveillance navigator passes steps=false, so its buttons act on the surveillance table in
  // beforeNavigator.
  navSurveillance_->setBeforeAction([this](NavButton b) { return beforeNavigator(b, false); });
  top->addWidget(btnExit);
  top->addWidget(btnHelp);
  top->addWidget(btnNew);
  top->addWidget(navSurveillance_);
  top->addStretch(1);
  layout->addLayout(top);
  connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(btnHelp, &QToolButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir(), "ist-plan.html"); });
  connect(btnNew, &QToolButton::clicked, this, [this] { RunGuarded([this] { newSurveillance(); }); });

  auto *body = new QHBoxLayout;
  auto *list = new QVBoxLayout;
  grdSurveillance_ = named<widgets::DbGrid>(central, "grdSurveillance");
  grdSurveillance_->setDataSource(&dm_.dtsSurveillance);
  grdSurveillance_->setColumns({gridColumn("Procedure", "Surveillance No", 130)});
  grdSurveillance_->setFixedWidth(170);
  edtSearch_ = named<widgets::IncrementalSearchEdit>(central, "edtSearch");
  edtSearch_->setDataSource(&dm_.dtsSurveillance);
  // The search runs over Procedure in upper case, matching the upper-cased numbers that
  // newSurveillance stores.
  edtSearch_->setSearchField("Procedure");
  edtSearch_->setUpperCase(true);
  edtSearch_->setFixedWidth(170);
  edtSearch_->setToolTip("Surveillance No");
  list->addWidget(grdSurveillance_, 1);
  list->addWidget(edtSearch_);
  body->addLayout(list);
  auto *right = new QVBoxLayout;
  right->addWidget(buildFields());
  right->addWidget(buildSteps(), 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  setCentralWidget(central);
  readPlacement();
  // The window registers itself only after it is fully built, so Open never hands out a window
  // that is half built.
  openWindow() = this;
}

TfrmSurveillance::~TfrmSurveillance() {
  // Clearing the callbacks first means the data module keeps no lambda that captures this window
  // after deletion; the open-window pointer is cleared only while it still names this window.
  clearHandlers();
  RunGuarded([this] { savePlacement(); });
  if (openWindow() == this) openWindow() = nullptr;
}

// The parent is used only when a new window is created; the Qt::Window flag keeps that window
// top-level even when it has a parent.
TfrmSurveillance *TfrmSurveillance::Open(TdmOps &dm, QWidget *parent) {
  TfrmSurveillance *window = openWindow();
  if (!window) {
    window = new TfrmSurveillance(dm, parent);
    window->setWindowFlag(Qt::Window);
  }
  plan::BringForward(*window);
  return window;
}

QWidget *TfrmSurveillance::buildFields() {
  auto *panel = named<QWidget>(this, "pnlSurveillance");
  db::DataSource *src = &dm_.dtsSurveillance;
  auto *grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto *procedure = bound<widgets::DbEdit>(panel, "edtProcedure", src, "Procedure");
  procedure->setUpperCase(true);
  auto *revision = bound<widgets::DbEdit>(panel, "edtRevision_Number", src, "Revision_Number");
  auto *name = bound<widgets::DbEdit>(panel, "edtName", src, "Name");
  auto *date = bound<widgets::DbDateEdit>(panel, "edtRevision_Date", src, "Revision_Date");
  auto *description = bound<widgets::DbMemo>(panel, "edtDescription", src, "Description");
  description->setMaximumHeight(70);
  grid->addWidget(caption(panel, "Surveillance No", procedure), 0, 0);
  grid->addWidget(procedure, 0, 1);
  grid->addWidget(caption(panel, "Revision", revision), 0, 2);
  grid->addWidget(revision, 0, 3);
  grid->addWidget(caption(panel, "Name", name), 1, 0);
  grid->addWidget(name, 1, 1);
  grid->addWidget(caption(panel, "Revision Date", date), 1, 2);
  grid->addWidget(date, 1, 3);
  grid->addWidget(caption(panel, " Description", description), 2, 0, Qt::AlignTop);
  grid->addWidget(description, 2, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  // These widgets are restyled together by SurveillanceStateChange when the surveillance table
  // enters or leaves editing.
  fields_ << procedure << revision << name << date << description;
  return panel;
}

QWidget *TfrmSurveillance::buildSteps() {
  auto *group = named<QGroupBox>(this, "grpSurvSteps");
  group->setTitle("Surveillance Steps");
  auto *column = new QVBoxLayout(group);
  auto *buttons = new QHBoxLayout;
  // Up and down call moveStep with -1 and 1, and moveStep swaps the steps' SeqNo values.
  auto *up = toolButton(group, "btnStepUp", QString::fromUtf8("\u25B2"), "Move record up in list");
  auto *down = toolButton(group, "btnStepDown", QString::fromUtf8("\u25BC"), "Move record down in list");
  auto *insert =
      toolButton(group, "btnSurvStepsInsert", "New Step", "New Step" + widgets::RecordKeysHint(NavButton::Insert));
  navSurvSteps_ = named<widgets::DbNavigator>(group, "navSurvSteps");
  navSurvSteps_->setDataSource(&dm_.dtsSurvSteps);
  navSurvSteps_->setVisibleButtons({NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel});
  navSurvSteps_->reachByKey(NavButton::Insert);
  plan::addStampButton(navSurvSteps_, &dm_.tblSurvSteps);
  navSurvSteps_->setBeforeAction([this](NavButton b) { return beforeNavigator(b, true); });
  buttons->addWidget(up);
  buttons->addWidget(down);
  buttons->addWidget(insert);
  buttons->addWidget(navSurvSteps_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(up, &QToolButton::clicked, this, [this] { RunGuarded([this] { moveStep(-1); }); });
  connect(down, &QToolButton::clicked, this, [this] { RunGuarded([this] { moveStep(1); }); });
  connect(insert, &QToolButton::clicked, this, [this] { RunGuarded([this] { newStep(); }); });

  grdSurvSteps_ = named<widgets::DbGrid>(group, "grdSurvSteps");
  grdSurvSteps_->setDataSource(&dm_.dtsSurvSteps);
  grdSurvSteps_->setColumns({gridColumn("Step_Number", "Step Number", 100),
                             gridColumn("StepDescription", "Description", 380, true)});
  // Steps are edited in place in the grid; leaving an edit with unsaved changes first asks the
  // user to confirm the cancel.
  grdSurvSteps_->setGridReadOnly(false);
  grdSurvSteps_->setCancelCheck([] { return ConfirmCancelChanges(); });
  column->addWidget(grdSurvSteps_, 1);

  // The description is chosen, never typed: the ellipsis opens the exam selector.
  edtStepDescription_ = named<QWidget>(group, "edtStepDescription");
  auto *chooser = new QHBoxLayout(edtStepDescription_);
  chooser->setContentsMargins(0, 0, 0, 0);
  auto *description = bound<widgets::DbEdit>(edtStepDescription_, "edtStepDescriptionText", &dm_.dtsSurvSteps,
                                             "StepDescription");
  // Read-only, so the step's description changes only through the exam chosen by the ellipsis.
  description->setFieldReadOnly(true);
  auto *ellipsis = toolButton(edtStepDescription_, "btnChooseExam", "...", "Select the exam of the step");
  chooser->addWidget(caption(edtStepDescription_, "Description", description));
  chooser->addWidget(description, 1);
  chooser->addWidget(ellipsis);
  column->addWidget(edtStepDescription_);
  connect(ellipsis, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseStepExam(); }); });
  return group;
}

// --- showing and hiding ---

void TfrmSurveillance::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Minimising does not clear the callbacks (see hideEvent), so the flag keeps a restore from
  // registering them a second time.
  if (handlersRegistered_) return;
  registerHandlers();
  // After registering, the look-up is refreshed and both state handlers run once, so the field
  // looks and enabled items match the tables as they are when the window appears.
  RunGuarded([this] {
    refreshExamLookup(dm_);
    SurveillanceStateChange();
    SurvStepsStateChange();
  });
}

void TfrmSurveillance::hideEvent(QHideEvent *event) {
  QMainWindow::hideEvent(event);
  // A minimised window keeps its callbacks and pending edits; a real hide posts the steps first,
  // then the surveillance row they belong to.
  if (isMinimized()) return;
  RunGuarded([this] {
    dm_.PostPending(dm_.tblSurvSteps);
    dm_.PostPending(dm_.tblSurveillance);
  });
  clearHandlers();
}

void TfrmSurveillance::closeForLogout() {
  // When the record selector is open, only the selector is rejected and the window stays open; a
  // second call then closes the window.
  if (TdlgRecordSelect *selector = TdlgRecordSelect::openInstance()) return selector->reject();
  close();
}

void TfrmSurveillance::registerHandlers() {
  // The flag is set before the callbacks are installed; clearHandlers checks it, so the
  // destructor's call after a hide does nothing.
  handlersRegistered_ = true;
  dm_.SurveillanceOnStateChange = [this] { SurveillanceStateChange(); };
  // A data change on the surveillance table only re-enables the controls; it does not restyle the
  // fields.
  dm_.SurveillanceOnDataChange = [this] { enableControls(); };
  dm_.SurvStepsOnStateChange = [this] { SurvStepsStateChange(); };
}

void TfrmSurveillance::clearHandlers() {
  if (!handlersRegistered_) return;
  handlersRegistered_ = false;
  dm_.SurveillanceOnStateChange = nullptr;
  dm_.SurveillanceOnDataChange = nullptr;
  dm_.SurvStepsOnStateChange = nullptr;
}

// --- following the tables ---

void TfrmSurveillance::SurveillanceStateChange() {
  widgets::applyFieldLook(fields_, widgets::lookForEditing(dm_.tblSurveillance.isEditing()));
  enableControls();
}

void TfrmSurveillance::SurvStepsStateChange() {
  const bool editing = dm_.tblSurvSteps.isEditing();
  widgets::applyFieldLook(grdSurvSteps_, widgets::lookForEditing(editing));
  // The exam chooser is enabled only while a step is being edited, which is the same condition
  // chooseStepExam checks.
  edtStepDescription_->setEnabled(editing);
}

void TfrmSurveillance::enableControls() {
  // Delete and the reports menu need a current surveillance that is not being edited. For example,
  // an empty table or an open insert disables both.
  const bool current = hasRow(dm_.tblSurveillance) && !dm_.tblSurveillance.isEditing();
  miDelete_->setEnabled(current);
  // A menu without reports stays disabled whatever the table does.
  mnuReports_->menuAction()->setEnabled(current && !mnuReports_->actions().isEmpty());
}

// --- commands ---

bool TfrmSurveillance::beforeNavigator(NavButton button, bool steps) {
  // A true result means the button was handled here and the navigator does nothing more; a false
  // result lets the navigator run its own action.
  db::Table &table = steps ? dm_.tblSurvSteps : dm_.tblSurveillance;
  switch (button) {
  case NavButton::Insert:
    RunGuarded([this, steps] { steps ? newStep() : newSurveillance(); });
    return true;
  case NavButton::Edit:
    RunGuarded([this, steps] { steps ? editStep() : editSurveillance(); });
    return true;
  case NavButton::Delete:
    // Delete acts only for steps; on the surveillance navigator it is swallowed and does nothing.
    if (steps) RunGuarded([this] { deleteStep(); });
    return true;
  case NavButton::Post:
    // Post clears the sticky tag and then returns false, so the navigator itself performs the
    // post.
    dm_.SetStickyTag(table, false);
    return false;
  case NavButton::Cancel:
    // The cancel runs only after the user confirms it; the sticky tag is cleared before the row is
    // cancelled, and the controls are re-enabled afterwards.
    RunGuarded([this, &table] {
      if (!ConfirmCancelChanges()) return;
      dm_.SetStickyTag(table, false);
      table.cancel();
      enableControls();
    });
    return true;
  case NavButton::Refresh:
    RunGuarded([this] {
      dm_.tblSurveillance.refresh();
      dm_.tblSurvSteps.refresh();
    });
    return true;
  default:
    return false;
  }
}

void TfrmSurveillance::newSurveillance() {
  // Adding needs the insert right. Pending edits are posted before the prompt, whose length is
  // limited to the Procedure field size. A cancelled or blank answer appends nothing; for example,
  // " sp-12 " is stored as "SP-12".
  if (!dm_.HasRight(sdSRIns)) return;
  db::Table &surveillances = dm_.tblSurveillance;
  dm_.PostPending(surveillances);
  const std::optional<QString> answer = prompter().input("New Surveillance", "Enter Surveillance #", QString(),
                                                         surveillances.fieldByName("Procedure").size());
  if (!answer) return;
  const QString procedure = answer->trimmed().toUpper();
  if (procedure.isEmpty()) return;
  surveillances.append();
  surveillances.fieldByName("Procedure").setValue(procedure);
}

void TfrmSurveillance::editSurveillance() { plan::EditCurrentRow(dm_, dm_.tblSurveillance, sdSRMod); }

// Deleting needs an active surveillance table with a row and the delete right; the erase itself is
// done by the data module.
void TfrmSurveillance::deleteSurveillance() {
  db::Table &surveillances = dm_.tblSurveillance;
  if (!hasRow(surveillances) || !dm_.HasRight(sdSRDel)) return;
  const QString procedure = surveillances.fieldByName("Procedure").asString().trimmed();
  if (!ConfirmErase("surveillance " + procedure, false, false, dm_.KeyboardVerifyDeletes)) return;
  dm_.EraseSurveillance();
  enableControls();
}

void TfrmSurveillance::newStep() {
  // Every step command here, adding included, is gated by the surveillance modify right rather
  // than by separate step rights.
  if (!dm_.HasRight(sdSRMod)) return;
  dm_.PostPending(dm_.tblSurvSteps);
  dm_.InsertSurvStep();
}

void TfrmSurveillance::editStep() { plan::EditCurrentRow(dm_, dm_.tblSurvSteps, sdSRMod); }

void TfrmSurveillance::deleteStep() {
  db::Table &steps = dm_.tblSurvSteps;
  if (!hasRow(steps) || !dm_.HasRight(sdSRMod)) return;
  if (!ConfirmErase("the selected Step record", false, false, dm_.KeyboardVerifyDeletes)) return;
  // The delete retries the row lock up to kLockAttempts times.
  TryDelete(steps, kLockAttempts, true);
}

void TfrmSurveillance::moveStep(int direction) {
  if (!dm_.HasRight(sdSRMod)) return;
  dm_.SwapSequence(dm_.tblSurvSteps, "SeqNo", direction);
}

void TfrmSurveillance::chooseStepExam() {
  db::Table &steps = dm_.tblSurvSteps;
  // Works only on a step in edit. If the selector's query script fails to load, the dialog never
  // opens. The selector starts on the step's current EXAM_ID; a cancel leaves the field as it was.
  if (!steps.isEditing()) return;
  TdlgRecordSelect selector(dm_, this);
  if (!dm_.LoadSQLScript(selector.SelectDataset(), "rsSurvStep", false)) return;
  selector.setSingleSelect(true);
  selector.setSelectCaption(QString("Surveillance %1: Select Exam...")
                                .arg(dm_.tblSurveillance.fieldByName("Procedure").asString().trimmed()));
  selector.setOKButtonCaption("Ok");
  selector.setSelectedRecord(steps.fieldByName("EXAM_ID").asString().trimmed());
  if (selector.exec() != QDialog::Accepted) return;
  const QString chosen = selector.SelectedRecord();
  // The look-up is re-read so that an exam created after the plant/unit opened can describe the
  // step. An empty choice clears EXAM_ID rather than storing an empty string.
  refreshExamLookup(dm_);
  if (chosen.isEmpty()) steps.fieldByName("EXAM_ID").clear();
  else steps.fieldByName("EXAM_ID").setValue(chosen);
}

// --- placement ---

void TfrmSurveillance::readPlacement() {
  // The default size is passed along with the placement sections.
  plan::ReadPlacement(*this, dm_.WorkstationSettings(), kPlacement, QSize(kDefaultWidth, kDefaultHeight));
}

void TfrmSurveillance::savePlacement() { plan::SavePlacement(*this, dm_.WorkstationSettings(), kPlacement); }

} // namespace quenda
