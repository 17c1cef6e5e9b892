/*
 * Edits the exam definitions through a grid, a navigator and a field panel, all bound to the data
 * module's definition source, and adds the current definition to many components at once. The
 * constructor builds the controls and restores the pump or valve tab from the workstation
 * settings; the destructor writes it back. While the window is shown, the data module's state,
 * data and view callbacks point at this window and keep colouring, enabling and the tab in step.
 * Hiding posts any pending edit and clears those callbacks. Insert, edit and delete from the
 * navigator or the menu run the window's own commands inside RunGuarded.
 */
#include "plan/windows/frm_exam_definitions.h"
#include "base/ini_out.h"
#include "base/prompts.h"
#include "db/field.h"
#include "plan/finally.h"
#include "plan/windows/dlg_record_select.h"
#include "plan/windows/form_parts.h"
#include "plan/windows/sticky_edit.h"
#include "shell/data_module.h"
#include "shell/shell_ui.h"
#include "shell/windows/centre_on_screen.h"
#include "shell/windows/user_guide.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/db_spin_edit.h"
#include "widgets/field_look.h"
#include "widgets/run_guarded.h"
#include <QEvent>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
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

// Settings section that holds the chosen tab under "View": read in the constructor, written in the
// destructor.
constexpr char kSection[] = "frmExamDefinitions";

} // namespace

TfrmExamDefinitions::TfrmExamDefinitions(TdmOps &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
  setObjectName("frmExamDefinitions");
  setWindowTitle("IST Examination Code Definitions");
  // Together with setFixedSize below, the window cannot be resized by the user.
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

  auto *layout = new QVBoxLayout(this);
  auto *menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  QMenu *record = menus->addMenu("Re&cord");
  record->setObjectName("mnuRecord");
  miNew_ = record->addAction("&New...");
  miNew_->setObjectName("miNew");
  miDelete_ = record->addAction("&Delete...");
  miDelete_->setObjectName("miDelete");
  mnuReports_ = menus->addMenu("&Reports");
  mnuReports_->setObjectName("mnuReports");
  // The report menu lists the reports of group "rgExamDef".
  reports::InstallReportMenu(dm_, *mnuReports_, "rgExamDef", this);
  // The menu items run the same commands as the navigator's Insert and Delete, so both paths apply
  // the same rights and confirmations.
  connect(miNew_, &QAction::triggered, this, [this] { RunGuarded([this] { newDefinition(); }); });
  connect(miDelete_, &QAction::triggered, this, [this] { RunGuarded([this] { deleteDefinition(); }); });

  auto *top = new QHBoxLayout;
  btnExit_ = toolButton(this, "btnExit", "Close", "Close");
  btnHelp_ = toolButton(this, "btnHelp", "Help", "Help");
  navExamDefinition_ = named<widgets::DbNavigator>(this, "navExamDefinition");
  navExamDefinition_->setDataSource(&dm_.dtsExamDefinition);
  navExamDefinition_->setVisibleButtons({NavButton::Insert, NavButton::Edit, NavButton::Post, NavButton::Cancel,
                                         NavButton::Delete, NavButton::Refresh});
  plan::addStampButton(navExamDefinition_, &dm_.tblExamDefinition);
  // beforeNavigator returns true when the window handled the button itself, which stops the
  // navigator's default action.
  navExamDefinition_->setBeforeAction([this](NavButton b) { return beforeNavigator(b); });
  btnAssignToComponents_ = named<QPushButton>(this, "btnAssignToComponents");
  btnAssignToComponents_->setText("Assign Exam To Selected Components");
  top->addWidget(btnExit_);
  top->addWidget(btnHelp_);
  top->addWidget(navExamDefinition_);
  top->addWidget(btnAssignToComponents_);
  top->addStretch(1);
  layout->addLayout(top);
  connect(btnExit_, &QToolButton::clicked, this, &QDialog::accept);
  connect(btnHelp_, &QToolButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir(), "ist-plan.html"); });
  connect(btnAssignToComponents_, &QPushButton::clicked, this, [this] { RunGuarded([this] { assignToComponents(); }); });

  tcView_ = named<QTabBar>(this, "tcView");
  tcView_->addTab("Pump Codes");
  tcView_->addTab("Valve Codes");
  layout->addWidget(tcView_);
  // setView may refuse to leave a tab with an unsaved definition; it then sets the tab back
  // through ViewChange.
  connect(tcView_, &QTabBar::currentChanged, this, [this](int index) { RunGuarded([this, index] { setView(index); }); });

  auto *body = new QHBoxLayout;
  grdExamDefinition_ = named<widgets::DbGrid>(this, "grdExamDefinition");
  grdExamDefinition_->setDataSource(&dm_.dtsExamDefinition);
  grdExamDefinition_->setColumns({gridColumn("EXAM_CODE", "Exam Code", 90), gridColumn("Exam_Name", "Name", 200)});
  grdExamDefinition_->setMinimumWidth(320);
  body->addWidget(grdExamDefinition_);
  body->addWidget(buildFields(), 1);
  layout->addLayout(body, 1);

  // Editing a field changes what is enabled (the test type) while the table keeps its state.
  connect(&dm_.dtsExamDefinition, &db::DataSource::fieldChanged, this, [this] { ExamDefinitionDataChange(); });
  // The navigator enables its buttons on each change of the source; the window's limits
  // follow (connected later, so called later).
  connect(&dm_.dtsExamDefinition, &db::DataSource::stateChanged, this, &TfrmExamDefinitions::enableControls);
  connect(&dm_.dtsExamDefinition, &db::DataSource::dataChanged, this, &TfrmExamDefinitions::enableControls);

  // Stored 1 selects valve codes and any other stored value selects pump codes; with no stored
  // value the data module's current view decides. For example, stored 1 gives evValve, while
  // stored 0 or 7 gives evPump.
  const int view = dm_.WorkstationSettings().ReadInteger(kSection, "View", dm_.ExamDefinitionView == evValve ? 1 : 0);
  RunGuarded([this, view] { dm_.SetExamDefinitionView(view == 1 ? evValve : evPump); });
  // The tab follows the view the data module actually has, because the call above can fail inside
  // RunGuarded.
  tcView_->setCurrentIndex(dm_.ExamDefinitionView == evValve ? 1 : 0);
  // The size is at least 760 by 460, or larger when the layout needs more, and is then fixed.
  resize(sizeHint().expandedTo(QSize(760, 460)));
  setFixedSize(size());
  CentreOnScreen(*this);
}

TfrmExamDefinitions::~TfrmExamDefinitions() {
  // Callbacks are cleared first so that the data module cannot call into a window that is being
  // destroyed.
  clearHandlers();
  RunGuarded([this] {
    dm_.WorkstationSettings().WriteInteger(kSection, "View", dm_.ExamDefinitionView == evValve ? 1 : 0);
  });
}

QWidget *TfrmExamDefinitions::buildFields() {
  auto *panel = named<QWidget>(this, "pnlFields");
  db::DataSource *src = &dm_.dtsExamDefinition;
  auto *grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto *code = bound<widgets::DbEdit>(panel, "edtExam_Code", src, "EXAM_CODE");
  auto *name = bound<widgets::DbEdit>(panel, "edtExam_Name", src, "Exam_Name");
  auto *type = bound<widgets::DbComboBox>(panel, "edtTest_Type", src, "Test_Type");
  // Each item is the shown text, a tab, and the value stored in the field.
  type->setCodeItems({"Numeric\t1", "Pass/Fail\t2"});
  auto *units = bound<widgets::DbEdit>(panel, "edtUnits", src, "Units");
  auto *axis = bound<widgets::DbEdit>(panel, "edtY_AxisTitle", src, "Y_AxisTitle");
  auto *prompt = bound<widgets::DbEdit>(panel, "edtInputPrompt", src, "InputPrompt");
  auto *reference = bound<widgets::DbComboBox>(panel, "edtReferenceType", src, "Reference_Type");
  reference->setCodeItems({"N/A\t0", "Constant\t1", "Baseline\t2", "Floating\t3"});
  auto *count = bound<widgets::DbSpinEdit>(panel, "edtTF_Count", src, "TF_Count");
  auto *unit = bound<widgets::DbComboBox>(panel, "edtTF_DM", src, "TF_DM");
  unit->setCodeItems({"Days\tD", "Months\tM"});
  const std::pair<const char *, QWidget *> rows[] = {
      {"Exam Code", code},         {"Name", name},           {"Exam Type", type},         {"Units", units},
      {"Plot Y-Axis Title", axis}, {"Data Entry Prompt", prompt}, {"Reference Type", reference}};
  int row = 0;
  // Each of these rows spans columns 1 and 2; the frequency row below splits its count and its
  // Days or Months unit across those same two columns.
  for (const auto &[text, control] : rows) {
    grid->addWidget(caption(panel, text, control), row, 0);
    grid->addWidget(control, row++, 1, 1, 2);
  }
  grid->addWidget(caption(panel, "Test Frequency", count), row, 0);
  grid->addWidget(count, row, 1);
  grid->addWidget(unit, row++, 2);
  // fields_ is recoloured by colourFields whenever the table enters or leaves editing.
  fields_ << code << name << type << units << axis << prompt << reference << count << unit;

  auto *limits = named<QGroupBox>(panel, "grpLimits");
  limits->setTitle("Default Limit Settings (Numeric Tests Only)");
  auto *lines = new QGridLayout(limits);
  constexpr PerLimit<const char *> captions = {"Upper Required:", "Upper Alert:", "Lower Alert:", "Lower Required:"};
  int line = 0;
  // One line per limit kind. Field and object names come from limitFieldName, and the object names
  // are prefixed "chk" or "edt".
  for (LimitKind kind : kLimitKinds) {
    const auto field = [kind](LimitField f) { return limitFieldName(kind, f); };
    auto *flag = bound<widgets::DbCheckBox>(limits, "chk" + field(LimitField::Flag), src, field(LimitField::Flag));
    flag->setText("(R x");
    auto *multiplier =
        bound<widgets::DbEdit>(limits, "edt" + field(LimitField::Multiplier), src, field(LimitField::Multiplier));
    auto *constant = bound<widgets::DbEdit>(limits, "edt" + field(LimitField::Constant), src, field(LimitField::Constant));
    lines->addWidget(new QLabel(captions[kind], limits), line, 0);
    lines->addWidget(flag, line, 1);
    lines->addWidget(multiplier, line, 2);
    lines->addWidget(new QLabel(") +", limits), line, 3);
    lines->addWidget(constant, line++, 4);
    // Multipliers and constants go into limitValues_, which is coloured read-only for non-numeric
    // tests; the flag joins them in limitControls_, which is disabled for non-numeric tests.
    limitValues_ << multiplier << constant;
    limitControls_ << flag << multiplier << constant;
  }
  grid->addWidget(limits, row++, 0, 1, 3);
  // The stretch row below the limits keeps the fields packed at the top of the panel.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return panel;
}

// The window lives on the stack, so when exec returns its destructor runs, which saves the tab and
// clears the callbacks.
void TfrmExamDefinitions::Execute(TdmOps &dm, QWidget *parent) {
  TfrmExamDefinitions window(dm, parent);
  window.exec();
}

bool TfrmExamDefinitions::definitionIsNumeric() const {
  const db::Table &definitions = dm_.tblExamDefinition;
  // A closed or empty table counts as not numeric, so with no definition the limit controls are
  // disabled and shown read-only.
  return definitions.isActive() && !definitions.isEmpty() &&
         definitions.fieldByName("Test_Type").asInteger() == TestType::Numeric;
}

// --- showing and hiding ---

void TfrmExamDefinitions::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Callbacks are registered and the controls refreshed once per showing; hideEvent clears them
  // again, so the next show repeats this.
  if (handlersRegistered_) return;
  registerHandlers();
  RunGuarded([this] {
    StateChange();
    ViewChange();
  });
}

void TfrmExamDefinitions::hideEvent(QHideEvent *event) {
  QDialog::hideEvent(event);
  // A half-typed definition is posted when the window hides, or given up when it cannot be posted.
  RunGuarded([this] { dm_.PostPending(dm_.tblExamDefinition); });
  clearHandlers();
}

void TfrmExamDefinitions::changeEvent(QEvent *event) {
  QDialog::changeEvent(event);
  // Regaining focus re-enables controls, since another window may have changed the definition
  // table in the meantime.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) enableControls();
}

void TfrmExamDefinitions::closeForLogout() {
  // Each call closes one thing: an open selector first, leaving this window up, otherwise this
  // window.
  if (TdlgRecordSelect *selector = TdlgRecordSelect::openInstance()) return selector->reject();
  accept();
}

void TfrmExamDefinitions::registerHandlers() {
  handlersRegistered_ = true;
  // The data module holds these callbacks, which capture this; clearHandlers must run before the
  // window goes away.
  dm_.ExamDefinitionOnStateChange = [this] { StateChange(); };
  dm_.ExamDefinitionOnDataChange = [this] { ExamDefinitionDataChange(); };
  dm_.ExamDefinitionOnViewChange = [this] { ViewChange(); };
}

void TfrmExamDefinitions::clearHandlers() {
  if (!handlersRegistered_) return;
  handlersRegistered_ = false;
  dm_.ExamDefinitionOnStateChange = nullptr;
  dm_.ExamDefinitionOnDataChange = nullptr;
  dm_.ExamDefinitionOnViewChange = nullptr;
}

// --- following the table ---

void TfrmExamDefinitions::StateChange() {
  colourFields();
  enableControls();
}

void TfrmExamDefinitions::ExamDefinitionDataChange() { StateChange(); }

void TfrmExamDefinitions::ViewChange() {
  // Without the blocker, setting the index would emit currentChanged and re-enter setView.
  const QSignalBlocker quiet(tcView_);  // showing the view is not choosing it
  tcView_->setCurrentIndex(dm_.ExamDefinitionView == evValve ? 1 : 0);
}

void TfrmExamDefinitions::enableControls() {
  // Delete needs a definition to exist. The navigator's Delete and the assignment also need the
  // table out of edit mode, because both act on a saved row.
  const bool empty = dm_.ExamDefinitionIsEmpty();
  const bool editing = dm_.tblExamDefinition.isEditing();
  miDelete_->setEnabled(!empty);
  navExamDefinition_->button(NavButton::Delete)->setEnabled(!empty && !editing);
  navExamDefinition_->extraButton("btnStamp")->setEnabled(!empty);
  btnAssignToComponents_->setEnabled(!empty && !editing);
  const bool numeric = definitionIsNumeric();
  for (QWidget *w : limitControls_) w->setEnabled(numeric);
}

void TfrmExamDefinitions::colourFields() {
  const widgets::FieldLook look = widgets::lookForEditing(dm_.tblExamDefinition.isEditing());
  widgets::applyFieldLook(fields_, look);
  // Limit values take the editing look only for numeric tests; otherwise they are always shown
  // read-only.
  widgets::applyFieldLook(limitValues_, definitionIsNumeric() ? look : widgets::FieldLook::ReadOnly);
}

// --- commands ---

bool TfrmExamDefinitions::beforeNavigator(NavButton button) {
  db::Table &definitions = dm_.tblExamDefinition;
  switch (button) {
  // Insert, Edit and Delete are replaced by the window's commands and return true, so the
  // navigator does nothing further.
  case NavButton::Insert:
    RunGuarded([this] { newDefinition(); });
    return true;
  case NavButton::Edit:
    RunGuarded([this] { editDefinition(); });
    return true;
  case NavButton::Delete:
    RunGuarded([this] { deleteDefinition(); });
    return true;
  // Post and Cancel clear the sticky tag and return false, letting the navigator post or cancel. A
  // refused Cancel returns true, so the edit stays.
  case NavButton::Post:
    dm_.SetStickyTag(definitions, false);
    return false;
  case NavButton::Cancel:
    if (!ConfirmCancelChanges()) return true;
    dm_.SetStickyTag(definitions, false);
    return false;
  default:
    return false;
  }
}

void TfrmExamDefinitions::setView(int index) {
  // Only tab 0 (pump) and tab 1 (valve) exist; any other index is ignored.
  if (index < 0 || index > 1) return;
  // A definition being typed belongs to its tab: leaving the tab gives it up, if the user
  // agrees, as Cancel would; otherwise the tab stays.
  db::Table &definitions = dm_.tblExamDefinition;
  if (definitions.isEditing()) {
    // When the user keeps the edit, the tab is set back to the data module's view without emitting
    // a signal.
    if (!ConfirmCancelChanges()) return ViewChange();
    dm_.SetStickyTag(definitions, false);
    definitions.cancel();
  }
  dm_.SetExamDefinitionView(index == 1 ? evValve : evPump);
}

void TfrmExamDefinitions::newDefinition() {
  // Without the insert right nothing happens; a pending edit is posted before the new definition
  // is inserted.
  if (!dm_.HasRight(edEDIns)) return;
  dm_.PostPending(dm_.tblExamDefinition);
  dm_.InsertExamDefinition();
}

void TfrmExamDefinitions::editDefinition() { plan::EditCurrentRow(dm_, dm_.tblExamDefinition, edEDMod); }

void TfrmExamDefinitions::deleteDefinition() {
  // Returns quietly on an empty table, a missing right or a declined confirmation. Controls are
  // re-enabled afterwards because the erase changes what is left.
  if (dm_.ExamDefinitionIsEmpty() || !dm_.HasRight(edEDDel)) return;
  if (!ConfirmErase("the selected Exam Definition", false, false, dm_.KeyboardVerifyDeletes)) return;
  dm_.EraseExamDefinition();
  enableControls();
}

void TfrmExamDefinitions::assignToComponents() {
  db::Table &definitions = dm_.tblExamDefinition;
  // Requires a saved current definition and the exam insert right; otherwise the command does
  // nothing.
  if (dm_.ExamDefinitionIsEmpty() || definitions.isEditing() || !dm_.HasRight(itEXIns)) return;
  // Key, code and name are read once, before the selector opens, and are then used for the
  // caption, the progress text and every add.
  const QString key = definitions.fieldByName("EXAMDEF_ID").asString().trimmed();
  const QString code = definitions.fieldByName("EXAM_CODE").asString().trimmed();
  const QString name = definitions.fieldByName("Exam_Name").asString().trimmed();
  {
    // The inner scope destroys the selector before the long loop below. If the script does not
    // load, the command stops quietly.
    TdlgRecordSelect selector(dm_, this);
    if (!dm_.LoadSQLScript(selector.SelectDataset(), "rsBatchAddExam", false)) return;
    selector.SelectDataset().setParam("pRecordType", definitions.fieldByName("RECORD_TYPE").asString().trimmed());
    selector.SelectDataset().setParam("pExamDefID", key);
    selector.setSelectCaption(QString("Add Exam [(%1) %2] to Selected Components...").arg(code, name));
    selector.setOKButtonCaption("Go");
    // Only on acceptance have the chosen component keys been written to the record list walked
    // below.
    if (selector.exec() != QDialog::Accepted) return;
  }

  db::Table &comps = dm_.tblComponents;
  db::Table &chosen = dm_.tblRecordList;
  // The component editor's view and order are saved here and put back by the second lambda.
  const TComponentView view = dm_.ComponentsView;
  const TComponentOrder order = dm_.ComponentsOrder;
  // Busy and the working display are switched on here and switched off again by Done's destructor.
  dm_.Busy = true;
  shellUi().setHourglass(true);
  shellUi().showWorking(QString("Assigning Exam [(%1) %2] to...").arg(code, name), "Working...", false, 0, false);
  plan::withRestore(
      [&] {
        // The all-components view lets any chosen component be found, whichever view was showing.
        dm_.SetComponentsView(cvAll);
        // The selector's keys are component numbers: they are searched under that order,
        // whatever order the component editor shows.
        dm_.SetComponentsOrder(coCompNo);
        // Refreshing picks up the rows the selector wrote when OK was pressed.
        chosen.refresh();
        for (chosen.first(); !chosen.eof(); chosen.next()) {
          // Keys with no matching component are skipped. The exam is then added to the component
          // that findKey made current.
          if (!comps.findKey({chosen.fieldByName("Rec_No").asString().trimmed()})) continue;
          shellUi().setWorkingStatus(comps.fieldByName("Component_Number").asString().trimmed());
          dm_.AddExamFromDefinition(key);
        }
      },
      [&] {
        // Done is declared before the restore calls, so its destructor runs after them, even when
        // one of them throws.
        struct Done {
          TdmOps &dm;
          ~Done() {
            shellUi().hideWorking();
            shellUi().setHourglass(false);
            dm.Busy = false;
          }
        } done{dm_};
        dm_.SetComponentsOrder(order);
        dm_.SetComponentsView(view);
      });
}

} // namespace quenda
