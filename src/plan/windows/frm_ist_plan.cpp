/*
 * The IST plan main window: a component header and info page, plus a trending page with exams,
 * acceptance limits and recorded tests, all bound to the data module's component, exam and history
 * sources. The constructor builds the bars and pages, then the menus and navigators that need the
 * widgets already built, and finally reads the placement and sort order. While the window is
 * shown, the data module's callbacks drive the pump or valve panel, the colouring of fields and
 * the enabling of commands; hiding posts pending edits and clears those callbacks. beforeNavigator
 * routes navigator buttons to the window's commands. The window is deleted on close, and its
 * destructor saves placement and order.
 */
#include "plan/windows/frm_ist_plan.h"
#include "admin/windows/frm_options.h"
#include "base/ini_out.h"
#include "base/prompts.h"
#include "base/status.h"
#include "db/field.h"
#include "plan/windows/dlg_component_search.h"
#include "plan/windows/dlg_ist_exam.h"
#include "plan/windows/dlg_record_select.h"
#include "plan/windows/form_parts.h"
#include "plan/windows/sticky_edit.h"
#include "plan/windows/trend_commands.h"
#include "plan/windows/window_placement.h"
#include "shell/data_module.h"
#include "shell/windows/user_guide.h"
#include "trending/windows/frm_trend_plot.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_date_edit.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include "widgets/db_spin_edit.h"
#include "widgets/field_look.h"
#include "widgets/run_guarded.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include "reports/windows/report_commands.h"

namespace quenda {

using plan::addRow;
using plan::bound;
using plan::caption;
using plan::gridColumn;
using plan::named;
using plan::toolButton;
using widgets::NavButton;

namespace {

// Settings section for the window's placement and its sort order under "Order".
constexpr char kSection[] = "frmISTPlan";
// Numbers the three navigators. wireNavigators hands them out in the order of its array, so that
// array must list components, exams and history in this order.
enum Table { Components, Exams, History };

// Shown text, a tab, then the stored code. The list is shared by the exam grid's status column,
// the exam status combo and the test status combo.
const QStringList kStatusItems = {"Normal\tN", "Alert\tA", "Action Req\tR"};
// Shared by the normal-position and failsafe-position combos.
const QStringList kPositionItems = {"Open\tO", "Closed\tC", "N/A\t-", "A\tA"};
constexpr PerLimit<const char *> kLimitCaptions = {"Upper Req:", "Upper Alert:", "Lower Alert:", "Lower Req:"};

QColor archivedGrey() { return QColor(0x80, 0x80, 0x80); }

// Exam and test rows: archived grey, alert yellow, required action red.
void statusColours(const widgets::GridRowValues &row, bool archived, widgets::CellColors &colors) {
  QColor background;
  // An archived row is grey whatever its status; otherwise StatusColor picks a colour from the
  // status text.
  if (archived) background = archivedGrey();
  else StatusColor(row.text("Status"), background);
  // When no colour was chosen, the cell keeps its default colours.
  if (!background.isValid()) return;
  colors.background = background;
  // The text colour is chosen to contrast with the background.
  colors.foreground = ContrastColor(background);
}

using FieldCaptions = std::initializer_list<std::pair<const char *, const char *>>;

// Captioned edits of (field, caption) pairs down one pair of grid columns from the top; the
// edits, in order.
QList<QWidget *> editColumn(QGridLayout *grid, db::DataSource *src, const QString &prefix, FieldCaptions edits,
                            int column) {
  // The grid must already be installed on its widget, because controls are created on the grid's
  // parent.
  QWidget *panel = grid->parentWidget();
  QList<QWidget *> made;
  // Rows start at 0 on each call, so two calls with different columns sit side by side. For
  // example, the pump panel's left column fills rows 0–6 in columns 0–1 and its motor column fills
  // rows 0–5 in columns 2–3.
  for (const auto &[field, text] : edits) {
    auto *edit = bound<widgets::DbEdit>(panel, prefix + field, src, field);
    grid->addWidget(caption(panel, text, edit), made.size(), column);
    grid->addWidget(edit, made.size(), column + 1);
    made << edit;
  }
  return made;
}

} // namespace

TfrmISTPlan::TfrmISTPlan(TdmOps &dm, QWidget *parent) : QMainWindow(parent), dm_(dm) {
  setObjectName("frmISTPlan");
  // Closing ends the window; the next open builds it afresh (and reads its placement).
  setAttribute(Qt::WA_DeleteOnClose, true);
  // The default size is also the smallest allowed, capped by LimitToScreen.
  setMinimumSize(kDefaultWidth, kDefaultHeight);
  plan::LimitToScreen(*this);

  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(buildTopBar());
  layout->addWidget(buildHeader());
  pgcPlan_ = named<QTabWidget>(central, "pgcPlan");
  pgcPlan_->addTab(buildInfoPage(), "Component Info");
  pgcPlan_->addTab(buildTrendPage(), "Trending");
  layout->addWidget(pgcPlan_, 1);
  setCentralWidget(central);
  // Menus come after the pages because they connect to the grids and buttons those pages create.
  buildMenus();
  // Navigators are wired after the top bar and the trend page have created all three of them.
  wireNavigators();
  // Placement comes last; it applies the saved sort order through setOrder.
  readPlacement();
}

TfrmISTPlan::~TfrmISTPlan() {
  // Callbacks are cleared before saving so that the data module cannot call into a window being
  // destroyed.
  clearHandlers();
  RunGuarded([this] { savePlacement(); });
}

// --- building ---

QWidget *TfrmISTPlan::buildTopBar() {
  auto *bar = named<QWidget>(this, "pnlTop");
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  btnExit_ = toolButton(bar, "btnExit", "Close", "Close");
  btnHelp_ = toolButton(bar, "btnHelp", "Help", "Help");
  btnSearch_ = toolButton(bar, "btnSearch", "Find", "Locate Component");
  navComp_ = named<widgets::DbNavigator>(bar, "navComp");
  cbxOrder_ = named<QComboBox>(bar, "cbxOrder");
  // Index 0 sorts by component ID and 1 by system; readPlacement and savePlacement store this
  // index.
  cbxOrder_->addItems({"Component ID", "System"});
  cbxView_ = named<QComboBox>(bar, "cbxView");
  // Index 0 pump, 1 valve, 2 removed, matching the mapping in ISTCompViewChange.
  cbxView_->addItems({"Pump Components", "Valve Components", "Removed Components"});
  row->addWidget(btnExit_);
  row->addWidget(btnHelp_);
  row->addWidget(btnSearch_);
  row->addWidget(navComp_);
  row->addStretch(1);
  row->addWidget(caption(bar, "Sort:", cbxOrder_));
  row->addWidget(cbxOrder_);
  row->addWidget(caption(bar, "View", cbxView_));
  row->addWidget(cbxView_);

  // Closing also deletes the window, since WA_DeleteOnClose is set.
  connect(btnExit_, &QToolButton::clicked, this, &QWidget::close);
  connect(btnHelp_, &QToolButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir(), "ist-plan.html"); });
  connect(btnSearch_, &QToolButton::clicked, this, [this] { RunGuarded([this] { findComponent(); }); });
  // activated fires only on the user's choice, so the index set by ISTCompViewChange does not call
  // setView again.
  connect(cbxView_, &QComboBox::activated, this, [this](int index) { RunGuarded([this, index] { setView(index); }); });
  connect(cbxOrder_, &QComboBox::activated, this, [this](int index) { RunGuarded([this, index] { setOrder(index); }); });
  return bar;
}

QWidget *TfrmISTPlan::buildHeader() {
  auto *header = named<QWidget>(this, "pnlHeader");
  auto *grid = new QGridLayout(header);
  grid->setContentsMargins(0, 0, 0, 0);
  db::DataSource *src = &dm_.dtsComponents;
  auto *number = bound<widgets::DbEdit>(header, "edtComp_No", src, "Component_Number");
  number->setUpperCase(true);
  number->setToolTip("Component Number");
  auto *description = bound<widgets::DbEdit>(header, "edtDescription", src, "Description");
  // The label is kept so ISTCompAfterScroll can switch it between "Pump Number" and "Valve
  // Number".
  lblComp_No_ = caption(header, "Pump Number", number);
  lblComp_No_->setObjectName("lblComp_No");
  grid->addWidget(lblComp_No_, 0, 0);
  grid->addWidget(number, 0, 1);
  grid->addWidget(caption(header, "Description", description), 0, 2);
  grid->addWidget(description, 0, 3);
  grid->setColumnStretch(3, 1);
  // componentFields_ collects every component control so colourComponentFields can give them the
  // editing look together.
  componentFields_ << number << description;
  return header;
}

QWidget *TfrmISTPlan::buildInfoPage() {
  auto *page = named<QWidget>(this, "tsPlan1");
  db::DataSource *src = &dm_.dtsComponents;
  auto *columns = new QHBoxLayout(page);

  auto *where = named<QGroupBox>(page, "grpDrawings");
  where->setTitle("Drawings and Location");
  auto *grid = new QGridLayout(where);
  // "&&" shows as one ampersand, because a single "&" in a label marks a shortcut key.
  const std::pair<const char *, const char *> edits[] = {
      {"ISO_Number", "ISO Number"},         {"ISO_Grid", "ISO Grid"},
      {"PID_Number", "P&&ID Number"},       {"PID_Sheet", "P&&ID Sheet"},
      {"PID_Grid", "P&&ID Grid"},           {"Manufacturer_Dwg_No", "Manufacturer Dwg"},
      {"ASME_Class", "Class"},              {"IST_Category", "Category"},
      {"System", "System"}};
  for (const auto &[field, text] : edits) {
    auto *edit = bound<widgets::DbEdit>(where, QString("edt") + field, src, field);
    addRow(grid, text, edit);
    componentFields_ << edit;
  }
  auto *location = bound<widgets::DbMemo>(where, "edtPlant_Location", src, "Plant_Location");
  // The location memo is kept short so the drawing rows stay compact.
  location->setMaximumHeight(50);
  addRow(grid, "Location", location);
  componentFields_ << location;
  columns->addWidget(where, 2);

  pnlType_ = named<QWidget>(page, "pnlType");
  auto *type = new QVBoxLayout(pnlType_);
  type->setContentsMargins(0, 0, 0, 0);
  pnlPumpInfo_ = buildPumpPanel(pnlType_);
  pnlValveInfo_ = buildValvePanel(pnlType_);
  // Entries stay wide enough to read a few words, whatever the labels beside them take.
  for (QWidget *panel : {pnlPumpInfo_, pnlValveInfo_})
    for (auto *edit : panel->findChildren<widgets::DbEdit *>()) edit->setMinimumWidth(std::max(edit->minimumWidth(), 80));
  type->addWidget(pnlPumpInfo_);
  type->addWidget(pnlValveInfo_);
  type->addStretch(1);
  // Only the pump panel shows at first; ISTCompAfterScroll picks the panel for the current record.
  pnlValveInfo_->hide();
  columns->addWidget(pnlType_, 3);

  auto *memos = new QVBoxLayout;
  auto *comments = bound<widgets::DbMemo>(page, "edtCOMMENTS", src, "Comments");
  auto *safety = bound<widgets::DbMemo>(page, "edtSafety_Function", src, "Safety_Function");
  memos->addWidget(caption(page, "Comments", comments));
  memos->addWidget(comments);
  memos->addWidget(caption(page, "Safety Function", safety));
  memos->addWidget(safety);
  componentFields_ << comments << safety;
  columns->addLayout(memos, 2);
  return page;
}

QWidget *TfrmISTPlan::buildPumpPanel(QWidget *parent) {
  auto *panel = named<QGroupBox>(parent, "pnlPumpInfo");
  panel->setTitle("Pump");
  db::DataSource *src = &dm_.dtsComponents;
  auto *grid = new QGridLayout(panel);
  const QList<QWidget *> left = editColumn(grid, src, "edtPump_",
                                           {{"Comp_Type", "Type"},
                                            {"Comp_Serial_No", "Serial No"},
                                            {"Comp_Manufacturer", "Manufacturer"},
                                            {"Comp_Model_No", "Model No"},
                                            {"P_GPM", "GPM"},
                                            {"P_RPM", "RPM"},
                                            {"P_TDH", "TDH"}},
                                           0);
  componentFields_ << left;
  // The motor column uses the plain "edt" prefix, so its object names are "edt" followed by the
  // field name.
  componentFields_ << editColumn(grid, src, "edt",
                                 {{"P_Motor_Manufacturer", "Motor Manufacturer"},
                                  {"P_Motor_Model", "Motor Model"},
                                  {"P_Motor_RPM", "Motor RPM"},
                                  {"P_Motor_HP", "Motor HP"},
                                  {"P_Motor_SerialNo", "Motor Serial No"},
                                  {"P_Motor_Electrical", "Electric"}},
                                 2);
  // "Required Testing": the fields are two characters wide, so a box stores "T" or "F" and
  // still reads the longer words as written before.
  auto *required = named<QGroupBox>(panel, "grpRequiredTesting");
  required->setTitle("Required Testing");
  auto *req = new QGridLayout(required);
  // The header sits on row 0 over the relief column; the tests fill rows 1 to 6 below it.
  req->addWidget(new QLabel("Relief Request", required), 0, 1);
  const std::tuple<const char *, const char *, const char *> tests[] = {
      {"Speed", "P_SPEED_REQ", "P_SPEED_REL"},
      {"Inlet Pressure", "P_INPRESS_RQ", "P_IMPRESS_RL"},
      {"Vibration", "P_VIBAMP_REQ", "P_VIBAMP_REL"},
      {"Differential Press", "P_DIFFPRESS", "P_DIFFRELIEF"},
      {"Flow", "P_FLOW_REQ", "P_FLOW_REL"},
      {"Bearing Temp", "P_BEAR_TEMP", "P_BEAR_REL"}};
  int line = 1;
  for (const auto &[text, flag, relief] : tests) {
    auto *box = bound<widgets::DbCheckBox>(required, QString("chk") + flag, src, flag);
    box->setText(text);
    // Each list separates several values with semicolons.
    box->setValueChecked("T;True");
    box->setValueUnchecked("F;False");
    auto *reliefEdit = bound<widgets::DbEdit>(required, QString("edt") + relief, src, relief);
    reliefEdit->setMaximumWidth(70);
    req->addWidget(box, line, 0);
    req->addWidget(reliefEdit, line++, 1);
    componentFields_ << box << reliefEdit;
  }
  // The group sits below the longer left column (seven edits, so row 7) and spans all four
  // columns.
  grid->addWidget(required, left.size(), 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return panel;
}

QWidget *TfrmISTPlan::buildValvePanel(QWidget *parent) {
  auto *panel = named<QGroupBox>(parent, "pnlValveInfo");
  panel->setTitle("Valve");
  db::DataSource *src = &dm_.dtsComponents;
  auto *grid = new QGridLayout(panel);
  const QList<QWidget *> left = editColumn(grid, src, "edtValve_",
                                           {{"Comp_Type", "Type"},
                                            {"Comp_Manufacturer", "Manufacturer"},
                                            {"Comp_Model_No", "Model No"},
                                            {"Comp_Serial_No", "Serial No"},
                                            {"Comp_Size", "Size"},
                                            {"V_Line_Number", "Line #"}},
                                           0);
  const QList<QWidget *> actuator = editColumn(grid, src, "edt",
                                               {{"V_Actuator_Type", "Actuator Type"},
                                                {"V_Actuator_TPNS", "Actuator TPNS"},
                                                {"V_Actuator_Manufacturer", "Actuator Manufacturer"},
                                                {"V_Actuator_Power", "Actuator Power"}},
                                               2);
  auto *pen = bound<widgets::DbEdit>(panel, "edtPEN_NO", src, "Penetration_Number");
  // The penetration number goes on the row after the four actuator edits (row 4), in columns 2 and
  // 3.
  grid->addWidget(caption(panel, "Penetration No.", pen), actuator.size(), 2);
  grid->addWidget(pen, actuator.size(), 3);
  componentFields_ << left << actuator << pen;
  // The combos start below the six left edits, so they fill rows 6 to 10 in columns 0 and 1.
  int row = left.size();
  const std::tuple<const char *, const char *, QStringList> lists[] = {
      {"V_Normal_Position", "Normal Position", kPositionItems},
      {"V_Failsafe_Position", "Failsafe Position", kPositionItems},
      {"V_Stroke_Direction", "Stroke Direction", {"Open\tO", "Close\tC", "N/A\t-"}},
      {"V_Remote_Indicator", "Remote Indicator", {"Yes\tY", "No\tN", "N/A\t-"}},
      {"V_ActivePassive", "Active/Passive", {"Active\tA", "Passive\tP", "N/A\t-"}}};
  for (const auto &[field, text, items] : lists) {
    auto *combo = bound<widgets::DbComboBox>(panel, QString("cbx") + field, src, field);
    combo->setCodeItems(items);
    grid->addWidget(caption(panel, text, combo), row, 0);
    grid->addWidget(combo, row++, 1);
    componentFields_ << combo;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return panel;
}

QWidget *TfrmISTPlan::buildTrendPage() {
  auto *page = named<QWidget>(this, "tsTrend");
  auto *rows = new QVBoxLayout(page);

  auto *top = new QHBoxLayout;
  auto *exams = named<QGroupBox>(page, "grpExams");
  exams->setTitle("Examinations Performed");
  auto *examColumn = new QVBoxLayout(exams);
  grdISTExam_ = named<widgets::DbGrid>(exams, "grdISTExam");
  grdISTExam_->setDataSource(&dm_.dtsExams);
  widgets::GridColumn code = gridColumn("EXAM_CODE", "Exam Code", 90);
  widgets::GridColumn status = gridColumn("Status", "Status", 70);
  status.codeItems = kStatusItems;
  grdISTExam_->setColumns({code, status});
  // Exam rows are coloured by status, or grey when the row's Archived value is true.
  grdISTExam_->setCellColorCallback([](const widgets::GridRowValues &row, const QString &, widgets::CellColors &c) {
    statusColours(row, row.value("Archived").toBool(), c);
  });
  grdISTExam_->setMinimumWidth(170);
  // The order buttons stand beside the list, the navigator below it.
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(grdISTExam_, 1);
  auto *orderButtons = new QVBoxLayout;
  listRow->addLayout(orderButtons);
  examColumn->addLayout(listRow, 1);
  auto *examButtons = new QHBoxLayout;
  // The buttons show up and down triangles; their clicks are connected in buildMenus.
  btnExamUp_ = toolButton(exams, "btnExamUp", QString::fromUtf8("\u25B2"), "Move record up in list");
  btnExamDown_ = toolButton(exams, "btnExamDown", QString::fromUtf8("\u25BC"), "Move record down in list");
  navExam_ = named<widgets::DbNavigator>(exams, "navExam");
  orderButtons->addWidget(btnExamUp_);
  orderButtons->addWidget(btnExamDown_);
  orderButtons->addStretch(1);
  examButtons->addWidget(navExam_);
  examButtons->addStretch(1);
  examColumn->addLayout(examButtons);
  top->addWidget(exams);
  top->addWidget(buildExamPanel(page), 1);
  top->addWidget(buildLimitsPanel(page), 2);
  rows->addLayout(top, 3);

  auto *bottom = new QHBoxLayout;
  grpHist_ = named<QGroupBox>(page, "grpISTHist");
  grpHist_->setTitle("Recorded Tests");
  auto *histColumn = new QVBoxLayout(grpHist_);
  grdISTHist_ = named<widgets::DbGrid>(grpHist_, "grdISTHist");
  grdISTHist_->setDataSource(&dm_.dtsHistory);
  widgets::GridColumn date = gridColumn("Test_Date", "Date", 80);
  widgets::GridColumn result = gridColumn("Measured_Value_Text", "Results", 80);
  widgets::GridColumn baseline = gridColumn("Reference_Test", "BL", 30);
  // The baseline column shows a check box instead of text.
  baseline.checkBox = true;
  // Who recorded each test, when, and from which data sheet.
  grdISTHist_->setColumns({date, result, baseline, gridColumn("Recorded_By", "Recorded by", 90),
                           gridColumn("Recorded_On", "Recorded on", 120), gridColumn("Recorded_Sheet", "Sheet", 45)});
  grdISTHist_->setCellColorCallback([](const widgets::GridRowValues &row, const QString &, widgets::CellColors &c) {
    // Test rows are never shown as archived, so only their status sets the colour.
    statusColours(row, false, c);
  });
  grdISTHist_->setMinimumWidth(230);
  histColumn->addWidget(grdISTHist_, 1);
  auto *histButtons = new QHBoxLayout;
  btnRecalcStatus_ = named<QPushButton>(grpHist_, "btnRecalcStatus");
  btnRecalcStatus_->setText("Recalculate Status");
  navISTHist_ = named<widgets::DbNavigator>(grpHist_, "navISTHist");
  histButtons->addWidget(navISTHist_);
  histButtons->addWidget(btnRecalcStatus_);
  histButtons->addStretch(1);
  histColumn->addLayout(histButtons);
  bottom->addWidget(grpHist_);
  bottom->addWidget(buildTestPanel(page), 1);
  rows->addLayout(bottom, 2);
  return page;
}

QWidget *TfrmISTPlan::buildExamPanel(QWidget *parent) {
  auto *panel = named<QGroupBox>(parent, "pnlExam");
  panel->setTitle("Exam");
  db::DataSource *src = &dm_.dtsExams;
  auto *grid = new QGridLayout(panel);
  auto *exam = bound<widgets::DbEdit>(panel, "edtEXAM", src, "Exam_CodeName");
  // The exam's code and name can be seen here but not edited.
  exam->setFieldReadOnly(true);
  // Kept so colourExamFields can always give it the read-only look.
  edtEXAM_ = exam;
  grid->addWidget(exam, 0, 0, 1, 4);
  auto *status = bound<widgets::DbComboBox>(panel, "cbxSTATUS", src, "Status");
  status->setCodeItems(kStatusItems);
  auto *archived = bound<widgets::DbCheckBox>(panel, "wwCheckBox1", src, "Archived");
  archived->setText("Archived");
  grid->addWidget(caption(panel, "Current Status", status), 1, 0);
  grid->addWidget(status, 1, 1);
  grid->addWidget(archived, 1, 2, 1, 2);
  auto *last = bound<widgets::DbDateEdit>(panel, "edtLastTest_Date", src, "LastTest_Date");
  grid->addWidget(caption(panel, "Last Test", last), 2, 0);
  grid->addWidget(last, 2, 1);
  auto *count = bound<widgets::DbSpinEdit>(panel, "edtTF_Count", src, "TF_Count");
  auto *unit = bound<widgets::DbComboBox>(panel, "edtTF_DM", src, "TF_DM");
  unit->setCodeItems({"Days\tD", "Months\tM"});
  grid->addWidget(caption(panel, "Test Frequency", count), 3, 0);
  grid->addWidget(count, 3, 1);
  grid->addWidget(unit, 3, 2, 1, 2);
  auto *next = bound<widgets::DbDateEdit>(panel, "edtNextTestDue", src, "NextTestDue");
  next->setFieldReadOnly(true);
  btnCalcTestDue_ = named<QPushButton>(panel, "btnCalcTestDue");
  btnCalcTestDue_->setText("...");
  btnCalcTestDue_->setToolTip("Calculate Next Due date");
  btnCalcTestDue_->setMaximumWidth(30);
  grid->addWidget(caption(panel, "Next Due", next), 4, 0);
  grid->addWidget(next, 4, 1);
  grid->addWidget(btnCalcTestDue_, 4, 2);
  auto *exceptionDate = bound<widgets::DbDateEdit>(panel, "edtLastException_Date", src, "LastException_Date");
  auto *exceptionValue = bound<widgets::DbEdit>(panel, "edtLastException_Value", src, "LastException_Value");
  lblExceptionUnits_ = named<QLabel>(panel, "lblExceptionUnits");
  grid->addWidget(caption(panel, "Last Exception", exceptionDate), 5, 0);
  grid->addWidget(exceptionDate, 5, 1);
  grid->addWidget(exceptionValue, 5, 2);
  grid->addWidget(lblExceptionUnits_, 5, 3);
  auto *remarks = bound<widgets::DbMemo>(panel, "mmoRemarks", src, "Notes");
  grid->addWidget(remarks, 6, 0, 1, 4);
  grid->setRowStretch(6, 1);
  // examFields_ takes the editing look. numericExamFields_ does too, but only for numeric exams,
  // and is otherwise read-only. passFailDisabled_ is disabled for pass/fail exams.
  examFields_ << status << last << count << unit << exceptionDate << remarks;
  numericExamFields_ << exceptionValue;
  passFailDisabled_ << exceptionValue;
  return panel;
}

QWidget *TfrmISTPlan::buildLimitsPanel(QWidget *parent) {
  auto *panel = named<QGroupBox>(parent, "pnlLimits");
  panel->setTitle("Acceptance Limits");
  db::DataSource *src = &dm_.dtsExams;
  auto *grid = new QGridLayout(panel);
  auto *refType = bound<widgets::DbEdit>(panel, "edtReferenceType", src, "ReferenceTypeName");
  refType->setFieldReadOnly(true);
  auto *refValue = bound<widgets::DbEdit>(panel, "edtReference_Value", src, "Reference_Value");
  auto *refDate = bound<widgets::DbDateEdit>(panel, "edtReference_Date", src, "Reference_Date");
  grid->addWidget(refType, 0, 0, 1, 3);
  grid->addWidget(refValue, 0, 3, 1, 2);
  grid->addWidget(refDate, 0, 5, 1, 3);
  numericExamFields_ << refValue << refDate;
  passFailDisabled_ << refValue << refDate;
  int row = 1;
  for (LimitKind kind : kLimitKinds) {
    // The kind's prefix forms the object names, for example "chk" + prefix + "_Flag".
    const QString k = limitPrefix(kind);
    auto *lineLabel = new QLabel(kLimitCaptions[kind], panel);
    // The label is never narrower than its text, so captions are not clipped when the panel
    // shrinks.
    lineLabel->setMinimumWidth(lineLabel->sizeHint().width());
    grid->addWidget(lineLabel, row, 0);
    auto *flag = bound<widgets::DbCheckBox>(panel, "chk" + k + "_Flag", src, limitFieldName(kind, LimitField::Flag));
    flag->setText("(R x");
    auto *multiplier =
        bound<widgets::DbEdit>(panel, "edt" + k + "_Multiplier", src, limitFieldName(kind, LimitField::Multiplier));
    auto *constant = bound<widgets::DbEdit>(panel, "edt" + k + "_Constant", src, limitFieldName(kind, LimitField::Constant));
    auto *limit = bound<widgets::DbEdit>(panel, "dbt" + k, src, limitFieldName(kind, LimitField::Limit));
    // The computed limit is shown but not edited; Recalculate Acceptance Limits sets it.
    limit->setFieldReadOnly(true);
    for (QWidget *number : {static_cast<QWidget *>(multiplier), static_cast<QWidget *>(constant)}) number->setMinimumWidth(40);
    limit->setMinimumWidth(58);
    auto *units = named<QLabel>(panel, "lbl" + k + "Units");
    grid->addWidget(flag, row, 1);
    grid->addWidget(multiplier, row, 2);
    grid->addWidget(new QLabel(") +", panel), row, 3);
    grid->addWidget(constant, row, 4);
    grid->addWidget(new QLabel("==", panel), row, 5);
    grid->addWidget(limit, row, 6);
    grid->addWidget(units, row, 7);
    // Pairs each flag with its units label; ISTExamAfterScroll shows the label only while the flag
    // is checked on a numeric exam.
    limitLines_ << qMakePair(flag, units);
    numericExamFields_ << multiplier << constant;
    passFailDisabled_ << flag << multiplier << constant;
    // Ticking a flag reruns ISTExamAfterScroll so the units label of that line appears or
    // disappears at once.
    connect(&flag->link(), &widgets::FieldLink::dataChanged, this, [this] { ISTExamAfterScroll(); });
    ++row;
  }
  btnCalcLimits_ = named<QPushButton>(panel, "btnCalcLimits");
  btnCalcLimits_->setText("Recalculate Acceptance Limits");
  grid->addWidget(btnCalcLimits_, row, 0, 1, 8);
  // The stretch row below the button keeps the limit lines at the top.
  grid->setRowStretch(row + 1, 1);
  return panel;
}

QWidget *TfrmISTPlan::buildTestPanel(QWidget *parent) {
  auto *panel = named<QGroupBox>(parent, "pnlTest");
  panel->setTitle("Test");
  db::DataSource *src = &dm_.dtsHistory;
  auto *grid = new QGridLayout(panel);
  auto *date = bound<widgets::DbDateEdit>(panel, "edtTest_Date", src, "Test_Date");
  auto *status = bound<widgets::DbComboBox>(panel, "edtSTAT", src, "Status");
  status->setCodeItems(kStatusItems);
  auto *value = bound<widgets::DbEdit>(panel, "edtMV_STR", src, "Measured_Value_Text");
  // The measured value text is shown but not edited here.
  value->setFieldReadOnly(true);
  auto *procedure = bound<widgets::DbEdit>(panel, "edtPROCEDURE", src, "Procedure");
  auto *revision = bound<widgets::DbEdit>(panel, "edtProcedure_Revision", src, "Procedure_Revision");
  auto *baseline = bound<widgets::DbCheckBox>(panel, "chkReference_Test", src, "Reference_Test");
  baseline->setText("Baseline Test");
  grid->addWidget(caption(panel, "Test Date", date), 0, 0);
  grid->addWidget(date, 0, 1);
  grid->addWidget(caption(panel, "Status", status), 1, 0);
  grid->addWidget(status, 1, 1);
  grid->addWidget(caption(panel, "Measured Value", value), 2, 0);
  grid->addWidget(value, 2, 1);
  grid->addWidget(caption(panel, "Procedure", procedure), 3, 0);
  grid->addWidget(procedure, 3, 1);
  grid->addWidget(caption(panel, "Revision", revision), 4, 0);
  grid->addWidget(revision, 4, 1);
  grid->addWidget(baseline, 5, 0, 1, 2);
  // The limit edits fill rows 0 to 3 of columns 2 and 3; the remarks caption takes row 4 and the
  // memo rows 5 and 6.
  int row = 0;
  for (LimitKind kind : kLimitKinds) {
    const QString &field = limitFieldName(kind, LimitField::Limit);
    auto *limit = bound<widgets::DbEdit>(panel, "edt" + field, src, field);
    grid->addWidget(caption(panel, kLimitCaptions[kind], limit), row, 2);
    grid->addWidget(limit, row++, 3);
    testFields_ << limit;
    passFailDisabled_ << limit;
  }
  auto *notes = bound<widgets::DbMemo>(panel, "mmoNOTES", src, "Notes");
  grid->addWidget(caption(panel, "Remarks", notes), 4, 2);
  grid->addWidget(notes, 5, 2, 2, 2);
  grid->setRowStretch(6, 1);
  testFields_ << date << status << value << procedure << revision << notes;
  return panel;
}

void TfrmISTPlan::buildMenus() {
  mnuComponent_ = menuBar()->addMenu("&Component");
  mnuComponent_->setObjectName("mnuComponent");
  const auto item = [this](QMenu *menu, const char *name, const QString &text) {
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    return action;
  };
  miNew_ = item(mnuComponent_, "miNew", "&New...");
  miFind_ = item(mnuComponent_, "miFind", "&Find...");
  cmRemoveRestore_ = item(mnuComponent_, "cmRemoveRestore", "&Remove...");
  miCopy_ = item(mnuComponent_, "miCopy", "&Copy");
  miPaste_ = item(mnuComponent_, "miPaste", "&Paste...");
  miDelete_ = item(mnuComponent_, "miDelete", "&Delete...");
  mnuReports_ = menuBar()->addMenu("&Reports");
  mnuReports_->setObjectName("mnuReports");
  mnuTrend_ = menuBar()->addMenu("&Trend");
  mnuTrend_->setObjectName("mnuTrend");
  // The "%s" text is replaced by ISTExamAfterScroll, which puts the current exam code in the
  // brackets.
  miPlotExam_ = item(mnuTrend_, "miPlotExam", "Plot &Exam [%s]...");
  miPlotExams_ = item(mnuTrend_, "miPlotExams", "Plot &selected Exams...");
  mnuTools_ = menuBar()->addMenu("T&ools");
  mnuTools_->setObjectName("mnuTools");
  miValidation_ = item(mnuTools_, "miValidation", "Data &Validation Utility...");
  mnuConfiguration_ = menuBar()->addMenu("Co&nfiguration");
  mnuConfiguration_->setObjectName("mnuConfiguration");
  miPlotOptions_ = item(mnuConfiguration_, "miPlotOptions", "Plot &Options...");

  // Every menu command runs inside RunGuarded, so an exception it throws is handled there and does
  // not escape the slot.
  const auto run = [this](QAction *action, std::function<void()> command) {
    connect(action, &QAction::triggered, this, [command] { RunGuarded(command); });
  };
  run(cmRemoveRestore_, [this] { removeRestoreComponent(); });
  run(miCopy_, [this] { notImplemented(); });
  run(miPaste_, [this] { notImplemented(); });
  run(miValidation_, [this] { notImplemented(); });
  // Opens the options on the plot page under the plot-options modify right.
  run(miPlotOptions_, [this] { TfrmOptions::ShowOptions(dm_, TfrmOptions::PlotPage, itPOMod, this); });
  run(miPlotExam_, [this] {
    db::Table &exams = dm_.tblExams;
    // Only numeric exams can be plotted; with no exam, or a pass/fail exam, nothing happens.
    if (exams.isEmpty() || exams.fieldByName("Test_Type").asInteger() != TestType::Numeric) return;
    // When the exam table has no Exam_CodeName field, the plot is titled with EXAM_CODE instead.
    const db::Field *codeName = exams.findField("Exam_CodeName");
    PlotExamTests(dm_, this, exams.fieldByName("EXAM_ID").asString(), compWord_,
                  dm_.tblComponents.fieldByName("Component_Number").asString().trimmed(),
                  (codeName ? codeName : &exams.fieldByName("EXAM_CODE"))->asString().trimmed());
  });
  // Plots the exams of the current component, found by its COMP_ID.
  run(miPlotExams_, [this] {
    PlotComponentExams(dm_, this, dm_.tblComponents.fieldByName("COMP_ID").asString(), compWord_,
                       dm_.tblComponents.fieldByName("Component_Number").asString().trimmed());
  });
  // The audit trail of the exam or test under the grid's right click.
  const auto changesMenu = [&](widgets::DbGrid *grid, const char *name, std::function<void()> command) {
    auto *action = new QAction("Show Changes...", grid);
    action->setObjectName(name);
    grid->addAction(action);
    // The grid's context menu lists its actions, so right-clicking shows this item.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    run(action, std::move(command));
  };
  changesMenu(grdISTExam_, "miExamChanges", [this] { showExamChanges(); });
  changesMenu(grdISTHist_, "miTestChanges", [this] { showTestChanges(); });
  run(miNew_, [this] { newComponent(); });
  run(miFind_, [this] { findComponent(); });
  run(miDelete_, [this] { deleteComponent(); });
  // The report menu lists the reports of group "rgPlan".
  reports::InstallReportMenu(dm_, *mnuReports_, "rgPlan", this);

  // -1 moves the current exam up the list and 1 moves it down; moveExam checks the right first.
  connect(btnExamUp_, &QToolButton::clicked, this, [this] { RunGuarded([this] { moveExam(-1); }); });
  connect(btnExamDown_, &QToolButton::clicked, this, [this] { RunGuarded([this] { moveExam(1); }); });
  connect(btnCalcTestDue_, &QPushButton::clicked, this, [this] { RunGuarded([this] { calcNextDue(); }); });
  connect(btnCalcLimits_, &QPushButton::clicked, this, [this] { RunGuarded([this] { recalcLimits(); }); });
  connect(btnRecalcStatus_, &QPushButton::clicked, this, [this] { RunGuarded([this] { recalcStatus(); }); });
}

void TfrmISTPlan::wireNavigators() {
  // Inserting and erasing go through the plan rules: the window's commands take the
  // navigators' insert and delete.
  navComp_->setDataSource(&dm_.dtsComponents);
  navComp_->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                               NavButton::Insert, NavButton::Edit, NavButton::Post, NavButton::Cancel,
                               NavButton::Delete, NavButton::Refresh});
  navExam_->setDataSource(&dm_.dtsExams);
  navExam_->setVisibleButtons({NavButton::Insert, NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Delete});
  navExam_->setHint(NavButton::Insert, "Assign new exam");
  navISTHist_->setDataSource(&dm_.dtsHistory);
  // Tests come only from logged data sheets: no insert.
  navISTHist_->setVisibleButtons({NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Delete});
  // The array order gives components 0, exams 1 and history 2, matching the Table enum.
  const std::pair<widgets::DbNavigator *, db::Dataset *> navs[] = {
      {navComp_, &dm_.tblComponents}, {navExam_, &dm_.tblExams}, {navISTHist_, &dm_.tblHistory}};
  int table = Components;
  for (const auto &[nav, dataset] : navs) {
    plan::addStampButton(nav, dataset);
    const int which = table++;
    // which is captured by value, so each navigator keeps its own table number.
    nav->setBeforeAction([this, which](NavButton b) { return beforeNavigator(b, which); });
  }
  // The navigators enable their buttons on every change of their source; the window's own
  // limits are applied after them (connected later, so called later).
  for (db::DataSource *source : {&dm_.dtsComponents, &dm_.dtsExams}) {
    connect(source, &db::DataSource::stateChanged, this, &TfrmISTPlan::enableNavigators);
    connect(source, &db::DataSource::dataChanged, this, &TfrmISTPlan::enableNavigators);
  }
}

// The window's own actions in place of the navigators' defaults; true means handled.
bool TfrmISTPlan::beforeNavigator(NavButton button, int table) {
  // The dataset for Post and Cancel, picked from the table number.
  db::Table &ds = table == Components ? dm_.tblComponents : table == Exams ? dm_.tblExams : dm_.tblHistory;
  switch (button) {
  case NavButton::Insert:
    // Insert on history does nothing; that navigator does not show Insert.
    RunGuarded([this, table] {
      if (table == Components) newComponent();
      else if (table == Exams) assignExam();
    });
    return true;
  case NavButton::Delete:
    RunGuarded([this, table] {
      if (table == Components) deleteComponent();
      else if (table == Exams) deleteExam();
      else deleteTest();
    });
    return true;
  case NavButton::Edit:
    RunGuarded([this, table] {
      if (table == Components) editComponent();
      else if (table == Exams) editExam();
      else editTest();
    });
    return true;
  case NavButton::Post:
    dm_.SetStickyTag(ds, false);
    return false;
  case NavButton::Cancel:
    if (!ConfirmCancelChanges()) return true;
    dm_.SetStickyTag(ds, false);
    return false;
  // Jumping to the first or last component must be confirmed; a "no" returns true, so the
  // navigator stays where it is.
  case NavButton::First:
    return !ConfirmYesNo("Go to First record?");
  case NavButton::Last:
    return !ConfirmYesNo("Go to Last record?");
  case NavButton::Refresh:
    // Refresh reloads all three tables and returns true, so the navigator's own refresh does not
    // run as well.
    RunGuarded([this] {
      dm_.tblComponents.refresh();
      dm_.tblExams.refresh();
      dm_.tblHistory.refresh();
    });
    return true;
  default:
    return false;
  }
}

// --- showing and hiding ---

void TfrmISTPlan::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Runs once per showing; hideEvent clears the flag again.
  if (handlersRegistered_) return;
  registerHandlers();
  RunGuarded([this] {
    // Panel and label are set from the current component first, then colours and enabling, then
    // the view, the exam state and the test state.
    ISTCompAfterScroll();
    ISTCompDataChanged();
    ISTCompStateChange();
    ISTCompViewChange();
    ISTExamStateChange();
    ISTExamAfterScroll();
    ISTHistStateChange();
  });
}

void TfrmISTPlan::hideEvent(QHideEvent *event) {
  QMainWindow::hideEvent(event);
  // Minimising hides the window but keeps its edits and callbacks; only a real hide posts and
  // unregisters.
  if (isMinimized()) return;
  // Whatever the user left half-typed is posted, or given up when it cannot be.
  RunGuarded([this] {
    // Tests are posted first, then exams, then components.
    for (db::Table *ds : std::initializer_list<db::Table *>{&dm_.tblHistory, &dm_.tblExams, &dm_.tblComponents})
      dm_.PostPending(*ds);
  });
  clearHandlers();
}

void TfrmISTPlan::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    EnableFormControls();
    updateCaption();
  }
}

void TfrmISTPlan::closeForLogout() {
  // Each call closes one thing: the first open child window found, in this order, or else this
  // window.
  if (TfrmTrendPlot *plot = TfrmTrendPlot::openInstance()) return plot->closeForLogout();
  if (TdlgISTExam *dialog = TdlgISTExam::openInstance()) return dialog->reject();
  if (TdlgComponentSearch *search = TdlgComponentSearch::openInstance()) return search->reject();
  if (TfrmOptions *options = TfrmOptions::openInstance()) return options->closeForLogout();
  if (TdlgRecordSelect *selector = TdlgRecordSelect::openInstance()) return selector->reject();
  close();
}

void TfrmISTPlan::registerHandlers() {
  handlersRegistered_ = true;
  dm_.ComponentsOnDataChange = [this] { ISTCompDataChanged(); };
  dm_.ComponentsOnStateChange = [this] { ISTCompStateChange(); };
  dm_.ComponentsAfterScroll = [this] { ISTCompAfterScroll(); };
  dm_.ComponentsOnViewChange = [this] { ISTCompViewChange(); };
  dm_.ExamsOnStateChange = [this] { ISTExamStateChange(); };
  dm_.ExamsAfterScroll = [this] { ISTExamAfterScroll(); };
  dm_.HistoryOnStateChange = [this] { ISTHistStateChange(); };
}

void TfrmISTPlan::clearHandlers() {
  if (!handlersRegistered_) return;
  handlersRegistered_ = false;
  dm_.ComponentsOnDataChange = nullptr;
  dm_.ComponentsOnStateChange = nullptr;
  dm_.ComponentsAfterScroll = nullptr;
  dm_.ComponentsOnViewChange = nullptr;
  dm_.ExamsOnStateChange = nullptr;
  dm_.ExamsAfterScroll = nullptr;
  dm_.HistoryOnStateChange = nullptr;
}

// --- following the tables ---

void TfrmISTPlan::updateCaption() {
  // Views other than valve or removed are titled "Pump".
  const char *kind = dm_.ComponentsView == cvValve ? "Valve" : dm_.ComponentsView == cvRemoved ? "Removed" : "Pump";
  setWindowTitle(QString("IST %1 Components for %2").arg(kind, dm_.PlantUnitName()));
}

void TfrmISTPlan::EnableFormControls() {
  db::Table &comps = dm_.tblComponents;
  const bool browsing = comps.state() == db::DatasetState::Browse;
  // A closed table counts as empty.
  const bool empty = !comps.isActive() || comps.isEmpty();
  const bool removedView = dm_.ComponentsView == cvRemoved;
  miNew_->setEnabled(!removedView);
  miFind_->setEnabled(browsing && !empty);
  btnSearch_->setEnabled(browsing && !empty);
  miDelete_->setEnabled(!empty && !removedView);
  cmRemoveRestore_->setEnabled(browsing && !empty);
  mnuTools_->menuAction()->setEnabled(browsing && !empty);
  mnuConfiguration_->menuAction()->setEnabled(browsing);
  // A menu without reports stays disabled whatever the table does.
  const bool reportsListed = !mnuReports_->actions().isEmpty();
  mnuReports_->menuAction()->setEnabled(reportsListed && browsing && !empty && !removedView);
  enableTrend();
  enableNavigators();
}

void TfrmISTPlan::enableNavigators() {
  db::Table &comps = dm_.tblComponents;
  const bool browsing = comps.state() == db::DatasetState::Browse;
  const bool removedView = dm_.ComponentsView == cvRemoved;
  navComp_->button(NavButton::Insert)->setEnabled(browsing && !removedView);
  // Delete also needs a component, and neither Insert nor Delete is offered in the removed view.
  navComp_->button(NavButton::Delete)->setEnabled(browsing && !comps.isEmpty() && !removedView);
  // Exams are assigned to a component that exists.
  const bool examsBrowsing = dm_.tblExams.state() == db::DatasetState::Browse;
  navExam_->button(NavButton::Insert)->setEnabled(examsBrowsing && browsing && !comps.isEmpty());
  // Recalculating status needs a saved test to exist.
  const bool testsBrowsing = dm_.tblHistory.state() == db::DatasetState::Browse && !dm_.tblHistory.isEmpty();
  btnRecalcStatus_->setEnabled(testsBrowsing);
  const bool examPresent = dm_.tblExams.isActive() && !dm_.tblExams.isEmpty();
  // numeric_ comes from the last ISTExamAfterScroll, so that call must run before this one for the
  // button to follow the current exam.
  btnCalcLimits_->setEnabled(examPresent && numeric_);
  btnCalcTestDue_->setEnabled(examPresent);
}

void TfrmISTPlan::enableTrend() {
  db::Table &comps = dm_.tblComponents;
  // Trending needs a saved component outside the removed view, a numeric exam and a saved exam
  // row.
  const bool compsOk = comps.state() == db::DatasetState::Browse && !comps.isEmpty() &&
                       dm_.ComponentsView != cvRemoved;
  const bool examBrowsing = dm_.tblExams.state() == db::DatasetState::Browse && !dm_.tblExams.isEmpty();
  mnuTrend_->menuAction()->setEnabled(compsOk && numeric_ && examBrowsing);
}

void TfrmISTPlan::ISTCompDataChanged() {
  // A component just created, or shown by a new view, has its type's panel too.
  ISTCompAfterScroll();
  EnableFormControls();
  colourComponentFields();
}

void TfrmISTPlan::ISTCompStateChange() {
  colourComponentFields();
  EnableFormControls();
}

void TfrmISTPlan::ISTCompAfterScroll() {
  db::Table &comps = dm_.tblComponents;
  // A record being inserted counts even in an empty view: its panel is the one to fill in.
  const bool hasRecord = comps.isActive() && (!comps.isEmpty() || comps.state() == db::DatasetState::Insert);
  // Only a trimmed RECORD_TYPE of "V" counts as a valve; any other value, or no record, shows the
  // pump panel.
  const bool valve = hasRecord && comps.fieldByName("RECORD_TYPE").asString().trimmed() == "V";
  pnlPumpInfo_->setVisible(!valve);
  pnlValveInfo_->setVisible(valve);
  lblComp_No_->setText(valve ? "Valve Number" : "Pump Number");
  // compWord_ is passed to the plot commands as the kind of component.
  compWord_ = valve ? "Valve" : "Pump";
}

void TfrmISTPlan::ISTCompViewChange() {
  // Maps the data module's view back to the combo index: valve 1, removed 2, anything else 0.
  cbxView_->setCurrentIndex(dm_.ComponentsView == cvValve ? 1 : dm_.ComponentsView == cvRemoved ? 2 : 0);
  // The same menu item removes in normal views and restores in the removed view.
  cmRemoveRestore_->setText(dm_.ComponentsView == cvRemoved ? "&Restore to service..." : "&Remove from service...");
  updateCaption();
  EnableFormControls();
}

void TfrmISTPlan::ISTExamStateChange() {
  colourExamFields();
  enableTrend();
}

void TfrmISTPlan::ISTExamAfterScroll() {
  db::Table &exams = dm_.tblExams;
  const bool has = exams.isActive() && !exams.isEmpty();
  const QString code = has ? exams.fieldByName("EXAM_CODE").asString().trimmed() : QString();
  grpHist_->setTitle(has ? code + " Test Results" : QString("Recorded Tests"));
  miPlotExam_->setText(QString("Plot &Exam [%1]...").arg(code));
  // With no exam, numeric_ is true, so the numeric controls stay enabled; only a current pass/fail
  // exam turns them off.
  numeric_ = !has || exams.fieldByName("Test_Type").asInteger() == TestType::Numeric;
  for (QWidget *w : passFailDisabled_) w->setEnabled(numeric_);
  // The units text is empty when there is no exam or the table has no Units field.
  const QString unitsText =
      has && exams.findField("Units") ? exams.fieldByName("Units").asString().trimmed() : QString();
  for (const auto &[flag, units] : limitLines_) {
    units->setText(unitsText);
    // A line's units show only for a numeric exam with that line's flag ticked.
    units->setVisible(numeric_ && flag->isChecked());
  }
  lblExceptionUnits_->setText(unitsText);
  lblExceptionUnits_->setVisible(numeric_);
  colourExamFields();
  enableTrend();
  enableNavigators();
}

void TfrmISTPlan::ISTHistStateChange() {
  colourTestFields();
  enableNavigators();
}

void TfrmISTPlan::colourComponentFields() {
  widgets::applyFieldLook(componentFields_, widgets::lookForEditing(dm_.tblComponents.isEditing()));
}

void TfrmISTPlan::colourExamFields() {
  const widgets::FieldLook look = widgets::lookForEditing(dm_.tblExams.isEditing());
  widgets::applyFieldLook(examFields_, look);
  widgets::applyFieldLook(numericExamFields_, numeric_ ? look : widgets::FieldLook::ReadOnly);
  // The exam name is always read-only, whatever the editing state.
  widgets::applyFieldLook(edtEXAM_, widgets::FieldLook::ReadOnly);
}

void TfrmISTPlan::colourTestFields() {
  widgets::applyFieldLook(testFields_, widgets::lookForEditing(dm_.tblHistory.isEditing()));
}

// --- commands ---

void TfrmISTPlan::editComponent() { plan::EditCurrentRow(dm_, dm_.tblComponents, itCOMod); }

void TfrmISTPlan::postComponent() {
  dm_.SetStickyTag(dm_.tblComponents, false);
  dm_.tblComponents.post();
}

void TfrmISTPlan::removeRestoreComponent() {
  db::Table &comps = dm_.tblComponents;
  // Needs a component and the remove right. For example, "Remove Summary # P-1 from service?" asks
  // before a component numbered P-1 is removed.
  if (comps.isEmpty() || !dm_.HasRight(itCORem)) return;
  const bool restore = dm_.ComponentsView == cvRemoved;
  const QString number = comps.fieldByName("Component_Number").asString().trimmed();
  if (!ConfirmOkCancel(QString("%1 Summary # %2 %3 service?")
                           .arg(restore ? "Restore" : "Remove", number, restore ? "to" : "from")))
    return;
  editComponent();
  // When editComponent did not put the table into edit mode, nothing is changed.
  if (!comps.isEditing()) return;
  // Removing sets Removed to true and restoring sets it to false.
  comps.fieldByName("Removed").setValue(!restore);
  try {
    postComponent();
  } catch (...) {
    // A failed post cancels the edit before the exception goes on, so the table is not left in
    // edit mode.
    comps.cancel();
    throw;
  }
  // Refreshing lets the changed component leave the current view.
  comps.refresh();
}

void TfrmISTPlan::notImplemented() { InformationBox("Function not implemented in this version."); }

void TfrmISTPlan::editExam() { plan::EditCurrentRow(dm_, dm_.tblExams, itEXMod); }

void TfrmISTPlan::moveExam(int direction) {
  if (!dm_.HasRight(itEXMod)) return;
  // SwapSequence moves the current exam by the given direction using the SeqNo field.
  dm_.SwapSequence(dm_.tblExams, "SeqNo", direction);
}

void TfrmISTPlan::editTest() { plan::EditCurrentRow(dm_, dm_.tblHistory, itTTMod); }

// --- placement ---

void TfrmISTPlan::readPlacement() {
  TIniOut &ini = dm_.WorkstationSettings();
  // A stored 1 selects the system order and any other value the component ID order; with no stored
  // value the data module's current order decides.
  const int order = ini.ReadInteger(kSection, "Order", dm_.ComponentsOrder == coSystem ? 1 : 0);
  RunGuarded([this, order] { setOrder(order == 1 ? 1 : 0); });
  plan::ReadPlacement(*this, ini, {kSection, kSection}, QSize(kDefaultWidth, kDefaultHeight));
}

void TfrmISTPlan::savePlacement() {
  TIniOut &ini = dm_.WorkstationSettings();
  plan::SavePlacement(*this, ini, {kSection, kSection});
  // The order saved is the combo's current index, so it is read back by readPlacement as 0 or 1.
  ini.WriteInteger(kSection, "Order", cbxOrder_->currentIndex());
}

} // namespace quenda
