#include "datasheets/windows/frm_test_sheet.h"
#include "base/date_format.h"
#include "base/ini_out.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "base/status.h"
#include "datasheets/result_entry.h"
#include "datasheets/windows/dlg_new_test_sheet.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/field.h"
#include "db/table.h"
#include "plan/finally.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include "shell/shell_ui.h"
#include "shell/windows/dlg_show_changes.h"
#include "shell/windows/user_guide.h"
#include "widgets/db_check_box.h"
#include "widgets/db_control_grid.h"
#include "widgets/db_date_edit.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/db_memo.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include "widgets/run_guarded.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include "reports/windows/report_commands.h"

namespace quenda {

namespace {

// The view at a place of the view list (its order is the views' own).
TTestSheetView viewOf(int index) {
  return index == 1 ? tvLogged : index == 2 ? tvAwaitingReview : tvOpen;
}

constexpr char kSection[] = "frmTestSheet";
constexpr int kMinWidth = 895;
constexpr int kMinHeight = 450;
const QColor kLoggedPanel(0xC0, 0xC0, 0xC0);

QPointer<TfrmTestSheet> &openWindow() {
  static QPointer<TfrmTestSheet> window;
  return window;
}

// The sheet row goes into edit state before a key or click changes a live entry, through the
// data module so that a row held elsewhere gets the lock text.
class StartRowEdit : public QObject {
public:
  StartRowEdit(TdmOps &dm, QObject *parent) : QObject(parent), dm_(dm) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const bool typing = event->type() == QEvent::KeyPress && widgets::keyChangesText(static_cast<QKeyEvent *>(event));
    const bool clicking = event->type() == QEvent::MouseButtonPress && qobject_cast<widgets::DbCheckBox *>(watched);
    if ((typing || clicking) && !dm_.tblTestSheetData.isEditing()) {
      auto *w = static_cast<QWidget *>(watched);
      const bool readOnly = w->property("readOnly").toBool() || !w->isEnabled();
      if (!readOnly && !dm_.EditTestSheetRow()) return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  TdmOps &dm_;
};

// The live step's value entry: while it has the focus it shows the text as typed, otherwise
// the result as the other steps show it (12.500, Pass, Fail). Entering it selects the whole
// text, so that what is typed replaces it; the keys then work as in any line entry.
class ResultEntry : public widgets::DbEdit {
public:
  ResultEntry(TdmOps &dm, QWidget *parent) : widgets::DbEdit(parent), dm_(dm) {
    connect(&link(), &widgets::FieldLink::dataChanged, this, &ResultEntry::showResult);
  }

protected:
  void focusInEvent(QFocusEvent *event) override {
    widgets::DbEdit::focusInEvent(event);
    if (const db::Field *f = link().field(); f && !hasPendingText()) setText(f->asString());
    selectAll();
  }
  void focusOutEvent(QFocusEvent *event) override {
    // A text the step refuses is reported once, when the row is posted (moving to another
    // step, Enter, Post): the row then stays where it is with the text as typed.
    if (refused()) QLineEdit::focusOutEvent(event);
    else widgets::DbEdit::focusOutEvent(event);
    showResult();
  }
  void keyPressEvent(QKeyEvent *event) override {
    // Enter on a refused text stays on the step; the message has been shown once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !commit()) {
      event->accept();
      return;
    }
    // A key that changes the text starts the row's edit first; when it cannot, the key goes.
    if (!isReadOnly() && widgets::keyChangesText(event) && !dm_.tblTestSheetData.isEditing() && !startEdit()) {
      event->accept();
      return;
    }
    widgets::DbEdit::keyPressEvent(event);
  }

private:
  // The edit re-reads the row under its lock. When another workstation stored a value
  // meanwhile, the entry shows it selected, so that the key replaces it instead of joining
  // digits the user never saw; otherwise the user's cursor and selection are put back.
  bool startEdit() {
    const QString shown = text();
    const int start = selectionStart(), length = int(selectedText().size()), cursor = cursorPosition();
    if (!dm_.EditTestSheetRow()) return false;
    const QString fresh = link().field() ? link().field()->asString() : QString();
    setText(fresh);
    if (fresh != shown) selectAll();
    else if (start >= 0) setSelection(start, length);
    else setCursorPosition(cursor);
    return true;
  }

  bool refused() const {
    if (!hasPendingText() || !dm_.tblTestSheetData.isEditing()) return false;
    try {
      TestValueFromText(text(), dm_.tblTestSheetData.fieldByName("Test_Type").asInteger());
      return false;
    } catch (const std::exception &) {
      return true;
    }
  }

  void showResult() {
    if (!hasFocus() && !hasPendingText()) setText(dm_.TestMVDisplayText());
  }

  TdmOps &dm_;
};

// A click on a step that is not the current one chooses it (the grid has moved there by the
// time this filter sees the click) and gives the clicked entry of the now live panel the
// focus at once, so that keys typed right after the click land in it. When the move was
// refused (a text the current step cannot take), the current step's value keeps the keys.
class FocusClickedEntry : public QObject {
public:
  FocusClickedEntry(TdmOps &dm, widgets::DbControlGrid &grid, QObject *parent)
      : QObject(parent), dm_(dm), grid_(grid) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto *shown = static_cast<QWidget *>(watched);
    QWidget *live = grid_.panel(grid_.currentRow());
    if (!live || live == shown) return false;
    const QVariant step = dm_.tblTestSheetData.fieldByName("SeqNo").value();
    QString name = "edtTest_MV";
    if (step == shown->property("SeqNo")) {
      const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
      for (QWidget *child : shown->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName().startsWith("edt") && child->geometry().contains(at)) name = child->objectName();
    }
    if (auto *target = live->findChild<QWidget *>(name)) target->setFocus(Qt::MouseFocusReason);
    return false;
  }

private:
  TdmOps &dm_;
  widgets::DbControlGrid &grid_;
};

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w = 0) {
  auto *l = new QLabel(text, parent);
  l->move(x, y);
  if (w > 0) l->setFixedWidth(w);
  return l;
}

template <typename Entry>
Entry *boundEntry(db::DataSource *source, const QString &field, const QString &name, QWidget *parent = nullptr) {
  auto *e = new Entry(parent);
  e->setObjectName(name);
  e->setDataSource(source);
  e->setFieldName(field);
  return e;
}

} // namespace

TfrmTestSheet::TfrmTestSheet(TdmOps &dm, QWidget *parent) : QMainWindow(parent), dm_(dm) {
  setObjectName("frmTestSheet");
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kMinWidth, kMinHeight);
  // Opened again, the window shows what is stored now, not what the sheets were when it
  // closed (a step deleted elsewhere while it was typed into, a sheet logged elsewhere).
  readAgainIfChanged(dm_.tblTestSheet);
  readAgainIfChanged(dm_.tblTestSheetData);
  buildLayout();
  restorePlacement();
  openWindow() = this;
}

TfrmTestSheet::~TfrmTestSheet() {
  dm_.TestSheetOnViewChange = nullptr;
  dm_.TestSheetAfterScroll = nullptr;
  if (openWindow() == this) openWindow() = nullptr;
}

TfrmTestSheet *TfrmTestSheet::instance() { return openWindow(); }

TfrmTestSheet *TfrmTestSheet::Open(TdmOps &dm, QWidget *parent) {
  TfrmTestSheet *window = openWindow();
  if (!window) window = new TfrmTestSheet(dm, parent);
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void TfrmTestSheet::buildLayout() {
  auto *menu = menuBar()->addMenu("&Data Sheets");
  menu->setObjectName("mnuDataSheets");
  miNew_ = menu->addAction("New...", this, [this] { RunGuarded([this] { NewSheet(); }); });
  miNew_->setObjectName("miNew");
  miErase_ = menu->addAction("Delete...", this, [this] { RunGuarded([this] { EraseSheet(); }); });
  miErase_->setObjectName("miErase");
  menu->addSeparator();
  miLogSheets_ = menu->addAction("Log Sheet(s)...", this, [this] { RunGuarded([this] { LogSheet(); }); });
  miLogSheets_->setObjectName("miLogSheets");
  menu->addSeparator();
  miReview_ = menu->addAction("Review...", this, [this] { RunGuarded([this] { ReviewSheet(); }); });
  miReview_->setObjectName("miReview");
  miReopen_ = menu->addAction("Re-open for Review...", this, [this] { RunGuarded([this] { ReopenSheet(); }); });
  miReopen_->setObjectName("miReopen");
  miShowChanges_ = menu->addAction("Show Changes...", this, [this] { RunGuarded([this] { ShowSheetChanges(); }); });
  miShowChanges_->setObjectName("miShowChanges");
  mnuReports_ = menuBar()->addMenu("&Reports");
  mnuReports_->setObjectName("mnuReports");
  reports::InstallReportMenu(dm_, *mnuReports_, "rgTestSheet", this);

  auto *central = new QWidget;
  auto *layout = new QVBoxLayout(central);
  auto *top = new QHBoxLayout;
  auto button = [&](QPushButton *&b, const char *name, const QString &text) {
    b = new QPushButton(text);
    b->setObjectName(name);
    top->addWidget(b);
  };
  button(btnExit_, "btnExit", "Close");
  button(btnHelp_, "btnHelp", "Help");
  button(btnAppendTestSheet_, "btnAppendTestSheet", "New...");
  button(btnLogSheets_, "btnLogSheets", "Log Data Sheet...");
  button(btnPrintTestSheet_, "btnPrintTestSheet", "Print Data Sheet");
  // A click prints the sheet's standard report (RecID 1); a right click offers them all.
  btnPrintTestSheet_->setToolTip("Right-click to select additional options. ");
  const auto sheetNo = [this] { return dm_.tblTestSheet.fieldByName("SheetNo").asInteger(); };
  auto *printMenu = new QMenu(btnPrintTestSheet_);
  printMenu->setObjectName("mnuTestSheetReports");
  reports::InstallDataSheetPrintMenu(dm_, *printMenu, this, sheetNo);
  btnPrintTestSheet_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(btnPrintTestSheet_, &QWidget::customContextMenuRequested, printMenu,
          [this, printMenu](const QPoint &at) { printMenu->popup(btnPrintTestSheet_->mapToGlobal(at)); });
  connect(btnPrintTestSheet_, &QPushButton::clicked, this,
          [this, sheetNo] { reports::PrintDataSheet(dm_, this, 1, sheetNo()); });
  btnAppendTestSheet_->setToolTip("Create a new Data Sheet");
  navTestSheet_ = new widgets::DbNavigator;
  navTestSheet_->setObjectName("navTestSheet");
  navTestSheet_->setDataSource(&dm_.dtsTestSheet);
  navTestSheet_->setVisibleButtons({widgets::NavButton::Refresh});
  navTestSheet_->setBeforeAction([this](widgets::NavButton) {
    RefreshSheets();
    return false;
  });
  top->addWidget(navTestSheet_);
  top->addStretch();
  top->addWidget(new QLabel("View"));
  cbxView_ = new QComboBox;
  cbxView_->setObjectName("cbxView");
  cbxView_->addItems({"Open Data Sheets", "Logged Data Sheets", "Awaiting review"});
  top->addWidget(cbxView_);
  layout->addLayout(top);

  connect(btnExit_, &QPushButton::clicked, this, &QWidget::close);
  connect(btnHelp_, &QPushButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir(), "data-sheets.html"); });
  connect(btnAppendTestSheet_, &QPushButton::clicked, this, [this] { RunGuarded([this] { NewSheet(); }); });
  connect(btnLogSheets_, &QPushButton::clicked, this, [this] { RunGuarded([this] { LogSheet(); }); });
  connect(cbxView_, &QComboBox::activated, this, [this](int index) { RunGuarded([this, index] { setView(index); }); });

  auto *splitter = new QSplitter;
  auto *left = new QWidget;
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  grdSurveillance_ = new widgets::DbGrid;
  grdSurveillance_->setObjectName("grdSurveillance");
  grdSurveillance_->setDataSource(&dm_.dtsTestSheet);
  widgets::GridColumn sheetColumn, procedureColumn;
  sheetColumn.fieldName = "SheetNo";
  sheetColumn.title = "Sheet #";
  sheetColumn.width = 60;
  procedureColumn.fieldName = "Procedure";
  procedureColumn.title = "Surveillance No";
  procedureColumn.width = 130;
  grdSurveillance_->setColumns({sheetColumn, procedureColumn});
  grdSurveillance_->setGridReadOnly(true);
  leftLayout->addWidget(grdSurveillance_);
  // The list reads again by itself when another workstation changed the sheets: what the
  // window offers and the steps it shows follow it.
  connect(&dm_.dtsTestSheet, &db::DataSource::dataChanged, this, &TfrmTestSheet::followSheets);
  connect(&dm_.dtsTestSheet, &db::DataSource::stateChanged, this, &TfrmTestSheet::followSheets);
  edtSearch_ = new QLineEdit;
  edtSearch_->setObjectName("edtSearch");
  edtSearch_->setPlaceholderText("Surveillance No");
  connect(edtSearch_, &QLineEdit::textEdited, this, [this](const QString &text) {
    const QString upper = text.toUpper();
    if (upper != text) edtSearch_->setText(upper);
    RunGuarded([&] { searchProcedure(upper); });
  });
  leftLayout->addWidget(edtSearch_);
  splitter->addWidget(left);

  auto *right = new QWidget;
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto *header = new QHBoxLayout;
  const std::pair<const char *, const char *> headerFields[] = {
      {"Sheet #:", "SheetNo"}, {"Surveillance:", "Procedure"}, {"Revision:", "Revision_Number"},
      {"Revision Date:", "Revision_Date"}, {"Logged by:", "LoggedBy"}, {"Logged on:", "LoggedOn"},
      {"Reviewed by:", "ReviewedBy"},      {"Reviewed on:", "ReviewedOn"}};
  for (const auto &[caption, field] : headerFields) {
    header->addWidget(new QLabel(caption));
    auto *e = boundEntry<widgets::DbEdit>(&dm_.dtsTestSheet, field, QString("edt") + field);
    e->setFieldReadOnly(true);
    widgets::applyFieldLook(e, widgets::FieldLook::ReadOnly);
    header->addWidget(e);
  }
  rightLayout->addLayout(header);

  cgTestSheetData_ = new widgets::DbControlGrid;
  cgTestSheetData_->setObjectName("cgTestSheetData");
  cgTestSheetData_->setPanelHeight(kPanelHeight);
  cgTestSheetData_->setPanelFactory(
      [this](QWidget *panel, const widgets::GridRowValues &row, bool live) { buildPanel(panel, row, live); });
  cgTestSheetData_->setDataSource(&dm_.dtsTestSheetData);
  // The grid brings the current step into view before its panels are laid out; once they are,
  // the whole step (its remarks too) is shown.
  connect(&dm_.dtsTestSheetData, &db::DataSource::dataChanged, this, &TfrmTestSheet::showCurrentStep,
          Qt::QueuedConnection);
  rightLayout->addWidget(cgTestSheetData_, 1);

  navTestSheetData_ = new widgets::DbNavigator;
  navTestSheetData_->setObjectName("navTestSheetData");
  navTestSheetData_->setDataSource(&dm_.dtsTestSheetData);
  navTestSheetData_->setVisibleButtons({widgets::NavButton::Post, widgets::NavButton::Cancel});
  // Post posts; Cancel asks first and throws the typing away only on Yes.
  navTestSheetData_->setBeforeAction([this](widgets::NavButton b) {
    if (b == widgets::NavButton::Post) dm_.SetStickyTag(dm_.tblTestSheetData, false);
    return b == widgets::NavButton::Cancel && !ConfirmCancelChanges();
  });
  // A step deleted elsewhere while it was typed into goes once its edit is cancelled.
  connect(navTestSheetData_, &widgets::DbNavigator::clicked, this, [this](widgets::NavButton b) {
    if (b == widgets::NavButton::Cancel && !dm_.tblTestSheetData.isEditing()) RunGuarded([this] { RefreshSheets(); });
  });
  navTestSheetData_->addButton("btnRecordStamp", "?", "Last modified by...", [this] {
    const db::Table &rows = dm_.tblTestSheetData;
    if (rows.isEmpty()) return;
    InformationBox("Record last modified by " + rows.fieldByName("ModifiedBy").asString().trimmed() + " on " +
                   rows.fieldByName("Modified").asDateTime().date().toString("yyyy-MM-dd"));
  });

  // The current step's previous test, limits and reference, under their headings.
  auto *bottom = new QGridLayout;
  bottom->setHorizontalSpacing(4);
  bottom->setVerticalSpacing(2);
  bottom->addWidget(navTestSheetData_, 0, 0, 1, 2, Qt::AlignLeft);
  bottom->addWidget(new QLabel("Previous Test"), 0, 2, 1, 2);
  bottom->addWidget(new QLabel("Current Limits"), 0, 4, 1, 4);
  bottom->addWidget(new QLabel("Reference"), 0, 8);
  const std::tuple<const char *, const char *, int, int> bottomFields[] = {
      {"Comp:", "Component_Number", 1, 0}, {"Exam:", "EXAM_CODE", 2, 0},
      {"Value", "LastTest_MV", 1, 2},      {"Date", "LastTest_Date", 2, 2},
      {"UR =", "UR_Limit", 1, 4},          {"UA =", "UA_Limit", 1, 6},
      {"LR=", "LR_Limit", 2, 4},           {"LA =", "LA_Limit", 2, 6},
      {"", "Reference_Value", 1, 8}};
  for (const auto &[caption, field, r, c] : bottomFields) {
    auto *e = boundEntry<widgets::DbEdit>(&dm_.dtsTestSheetData, field, QString("edtCur") + field);
    e->setFieldReadOnly(true);
    e->setFixedWidth(c == 0 ? 110 : 80);
    widgets::applyFieldLook(e, widgets::FieldLook::ReadOnly);
    if (*caption) bottom->addWidget(new QLabel(caption), r, c);
    bottom->addWidget(e, r, *caption ? c + 1 : c);
  }
  bottom->setColumnStretch(9, 1);
  rightLayout->addLayout(bottom);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({210, 670});
  layout->addWidget(splitter, 1);
  setCentralWidget(central);
}

void TfrmTestSheet::buildPanel(QWidget *panel, const widgets::GridRowValues &row, bool live) {
  // First line: the step and its value; second line: date, baseline box and remarks, so that a
  // step fits the window at its smallest.
  label("Step:", panel, 4, 6);
  label(row.text("Step_Number"), panel, 40, 6, 56)->setObjectName("lblStep_Number");
  label("Component:", panel, 100, 6);
  label(row.text("Component_Number"), panel, 176, 6, 120)->setObjectName("lblComponent_Number");
  label("Exam:", panel, 300, 6);
  label(row.text("EXAM_CODE"), panel, 338, 6, 80)->setObjectName("lblEXAM_CODE");
  label("Value:", panel, 422, 6);
  label(row.text("Units"), panel, 562, 6, 60)->setObjectName("lblUnits");
  label("Date:", panel, 4, 38);
  label("Remarks:", panel, 252, 38);

  const QString status = row.text("New_Status");
  QWidget *value, *date, *reference, *remarks;
  if (live) {
    db::DataSource *rows = &dm_.dtsTestSheetData;
    auto *entry = new ResultEntry(dm_, panel);
    entry->setObjectName("edtTest_MV");
    entry->setDataSource(rows);
    entry->setFieldName("Test_MV");
    entry->setAlignment(Qt::AlignRight);
    value = entry;
    date = boundEntry<widgets::DbDateEdit>(rows, "Test_Date", "edtTest_Date", panel);
    auto *box = boundEntry<widgets::DbCheckBox>(rows, "IsReferenceTest", "edtIsReferenceTest", panel);
    reference = box;
    remarks = boundEntry<widgets::DbMemo>(rows, "Remarks", "edtRemarks", panel);
    const bool readOnly = logged();
    entry->setFieldReadOnly(readOnly);
    static_cast<widgets::DbDateEdit *>(date)->setFieldReadOnly(readOnly);
    box->setFieldReadOnly(readOnly);
    static_cast<widgets::DbMemo *>(remarks)->setFieldReadOnly(readOnly);
    // The value entry starts the edit itself (see ResultEntry).
    auto *starter = new StartRowEdit(dm_, panel);
    for (QWidget *w : {date, reference, remarks}) w->installEventFilter(starter);
    // The entry follows the status of what was typed, once it is in the row.
    auto recolour = [this, entry] {
      const db::Table &t = dm_.tblTestSheetData;
      QColor back = widgets::fieldLookColor(logged() ? widgets::FieldLook::ReadOnly : widgets::FieldLook::Editing);
      if (t.isActive() && !t.isEmpty()) StatusColor(t.fieldByName("New_Status").asString(), back);
      QPalette p = entry->palette();
      p.setColor(QPalette::Base, back);
      p.setColor(QPalette::Text, ContrastColor(back));
      entry->setPalette(p);
    };
    connect(&dm_.dtsTestSheetData, &db::DataSource::fieldChanged, entry, recolour);
    connect(&dm_.dtsTestSheetData, &db::DataSource::dataChanged, entry, recolour);
    recolour();
  } else {
    auto *entry = new QLineEdit(TestResultText(row.text("Test_MV"), row.value("Test_Type").toInt()), panel);
    entry->setObjectName("edtTest_MV");
    entry->setAlignment(Qt::AlignRight);
    entry->setReadOnly(true);
    QColor back = widgets::fieldLookColor(logged() ? widgets::FieldLook::ReadOnly : widgets::FieldLook::Editing);
    StatusColor(status, back);
    QPalette p = entry->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, ContrastColor(back));
    entry->setPalette(p);
    value = entry;
    date = new QLineEdit(FormatShortDate(row.value("Test_Date").toDate()), panel);
    static_cast<QLineEdit *>(date)->setReadOnly(true);
    auto *box = new QCheckBox(panel);
    box->setChecked(row.value("IsReferenceTest").toBool());
    box->setFocusPolicy(Qt::NoFocus);
    reference = box;
    remarks = new QLineEdit(row.text("Remarks"), panel);
    static_cast<QLineEdit *>(remarks)->setReadOnly(true);
    // A click anywhere on a shown panel chooses its step.
    for (QWidget *w : {value, date, reference, remarks}) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setProperty("SeqNo", row.value("SeqNo"));
    panel->installEventFilter(new FocusClickedEntry(dm_, *cgTestSheetData_, panel));
  }
  // Named alike on every panel: a click on a shown step's entry finds its live twin.
  date->setObjectName("edtTest_Date");
  reference->setObjectName("edtIsReferenceTest");
  remarks->setObjectName("edtRemarks");
  value->setGeometry(462, 2, 96, 24);
  date->setGeometry(40, 34, 90, 24);
  reference->setGeometry(138, 35, 110, 22);
  if (auto *box = qobject_cast<QCheckBox *>(reference)) box->setText("Baseline Test");
  constexpr int remarksLeft = 312;
  remarks->setGeometry(remarksLeft, 32, qMax(150, cgTestSheetData_->viewport()->width() - remarksLeft - 24), 30);
  widgets::applyFieldLook({date, remarks}, logged() ? widgets::FieldLook::ReadOnly : widgets::FieldLook::Editing);
}

bool TfrmTestSheet::logged() const { return dm_.TestSheetView != tvOpen; }

void TfrmTestSheet::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (registered_) return;
  registered_ = true;
  btnHelp_->setEnabled(true);
  dm_.TestSheetOnViewChange = [this] { viewChanged(); };
  // Another sheet's steps are built after the scroll, so the focus moves once they are.
  dm_.TestSheetAfterScroll = [this] {
    if (focusQueued_) return;
    focusQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
      focusQueued_ = false;
      focusValueEntry();
    }, Qt::QueuedConnection);
  };
  viewChanged();
  focusValueEntry();
}

void TfrmTestSheet::hideEvent(QHideEvent *event) {
  QMainWindow::hideEvent(event);
  if (!registered_ || isMinimized()) return;
  registered_ = false;
  dm_.PostPending(dm_.tblTestSheetData);
  dm_.PostPending(dm_.tblTestSheet);
  dm_.TestSheetOnViewChange = nullptr;
  dm_.TestSheetAfterScroll = nullptr;
}

void TfrmTestSheet::closeEvent(QCloseEvent *event) {
  savePlacement();
  QMainWindow::closeEvent(event);
}

void TfrmTestSheet::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  cgTestSheetData_->rebuild();
}

void TfrmTestSheet::focusValueEntry() {
  // Typing a surveillance number into the search moves through the sheets: the keys stay there.
  if (edtSearch_->hasFocus() || cgTestSheetData_->currentRow() < 0) return;
  if (QWidget *panel = cgTestSheetData_->panel(cgTestSheetData_->currentRow()))
    if (auto *entry = panel->findChild<widgets::DbEdit *>("edtTest_MV"); entry && !entry->isReadOnly())
      entry->setFocus();
}

void TfrmTestSheet::showCurrentStep() {
  if (cgTestSheetData_->currentRow() < 0) return;
  if (QWidget *panel = cgTestSheetData_->panel(cgTestSheetData_->currentRow()))
    cgTestSheetData_->ensureWidgetVisible(panel, 0, 0);
}

void TfrmTestSheet::setView(int index) {
  dm_.PostPending(dm_.tblTestSheetData);
  dm_.SetTestSheetView(viewOf(index));
  if (!registered_) viewChanged();
}

void TfrmTestSheet::viewChanged() {
  cbxView_->setCurrentIndex(int(dm_.TestSheetView));
  setWindowTitle(QString("Inservice Test Entry - %1 Data Sheets")
                     .arg(dm_.TestSheetView == tvAwaitingReview ? "Awaiting Review" : logged() ? "Logged" : "Open"));
  cgTestSheetData_->setCurrentPanelColor(logged() ? kLoggedPanel : widgets::moneyGreen());
  cgTestSheetData_->rebuild();
  enableCommands();
}

void TfrmTestSheet::followSheets() {
  enableCommands();
  readAgainIfChanged(dm_.tblTestSheetData);
}

void TfrmTestSheet::readAgainIfChanged(db::Dataset &dataset) {
  if (!dataset.isActive()) return;
  try {
    dataset.refreshIfChanged();
  } catch (const db::DbError &) {
    // Another workstation holds the database just now: the list's next check reads again.
  }
}

void TfrmTestSheet::enableCommands() {
  const bool current = !dm_.TestSheetIsEmpty();
  miErase_->setEnabled(current);
  mnuReports_->menuAction()->setEnabled(current);
  btnLogSheets_->setEnabled(current && !logged());
  miLogSheets_->setEnabled(current && !logged());
  btnPrintTestSheet_->setEnabled(current && logged());
  const bool reviewed = current && !dm_.tblTestSheet.fieldByName("ReviewedBy").isNull();
  miReview_->setEnabled(current && logged() && !reviewed);
  miReopen_->setEnabled(reviewed);
  miShowChanges_->setEnabled(current);
}

void TfrmTestSheet::searchProcedure(const QString &text) {
  db::Table &sheets = dm_.tblTestSheet;
  if (!sheets.isActive() || sheets.isEmpty()) return;
  if (text.isEmpty()) {
    sheets.first();
    return;
  }
  const db::Bookmark here = sheets.bookmark();
  const db::ControlsOff quiet{&sheets};
  bool found = false;
  // Not found, or stopped half-way (another workstation holds the database): back to the
  // sheet the search started from.
  plan::withRestore(
      [&] {
        for (sheets.first(); !sheets.eof(); sheets.next())
          if ((found = sheets.fieldByName("Procedure").asString().toUpper().startsWith(text))) break;
      },
      [&] {
        if (!found) sheets.gotoBookmark(here);
      });
}

void TfrmTestSheet::NewSheet() {
  if (!dm_.HasRight(tsTSIns)) return;
  TdlgNewTestSheet dialog(dm_, this);
  if (dialog.exec() == QDialog::Accepted) {
    dm_.NewTestSheet(dialog.surveillanceKey(), dialog.remarks(), dialog.testDate());
    focusValueEntry();  // ready for the first result
  }
  enableCommands();
}

void TfrmTestSheet::EraseSheet() {
  if (!dm_.HasRight(tsTSDel) || dm_.TestSheetIsEmpty()) return;
  const QString what = "Data Sheet # " + dm_.tblTestSheet.fieldByName("SheetNo").asString();
  if (ConfirmErase(what, false, false, dm_.KeyboardVerifyDeletes)) dm_.EraseTestSheet();
  enableCommands();
}

void TfrmTestSheet::LogSheet() {
  if (!dm_.HasRight(tsTSLog) || dm_.TestSheetIsEmpty()) return;
  const int sheetNo = dm_.tblTestSheet.fieldByName("SheetNo").asInteger();
  const QString question =
      QString("Log all entered results for Data Sheet %1 (Surveillance %2). THIS OPERATION CANNOT BE UNDONE!  Proceed?")
          .arg(sheetNo)
          .arg(dm_.tblTestSheet.fieldByName("Procedure").asString().trimmed());
  if (!WarningOkCancel(question)) return;
  QScopedValueRollback busy(dm_.Busy, true);
  struct Working {
    explicit Working(int sheetNo) {
      shellUi().setHourglass(true);
      shellUi().showWorking(QString("Logging Data Sheet %1 ...").arg(sheetNo), "Working...", false, 0, false);
    }
    ~Working() {
      shellUi().hideWorking();
      shellUi().setHourglass(false);
    }
  } working(sheetNo);
  dm_.LogTestSheet();
  enableCommands();
}

void TfrmTestSheet::ReviewSheet() {
  if (!dm_.HasRight(tsTSRev) || dm_.TestSheetIsEmpty()) return;
  const std::optional<QString> comment = prompter().input(
      "Review Data Sheet", QString("Data Sheet %1 reviewed. Comment (optional):").arg(sheetNumber()), {});
  if (comment) dm_.ReviewTestSheet(*comment);
  enableCommands();
}

void TfrmTestSheet::ReopenSheet() {
  if (!dm_.HasRight(tsTSRev) || dm_.TestSheetIsEmpty()) return;
  dm_.ReopenTestSheet();
  enableCommands();
}

void TfrmTestSheet::ShowSheetChanges() {
  if (dm_.TestSheetIsEmpty()) return;
  storage::AuditRowFilter filter;
  filter.sheetNo = sheetNumber();
  ShowChanges(this, dm_.adcPlant, filter, QString("Data Sheet %1 and the tests logged from it").arg(sheetNumber()));
}

int TfrmTestSheet::sheetNumber() const { return dm_.tblTestSheet.fieldByName("SheetNo").asInteger(); }

void TfrmTestSheet::RefreshSheets() {
  dm_.PostPending(dm_.tblTestSheetData);
  dm_.tblTestSheet.refresh();
  dm_.tblTestSheetData.refresh();
  enableCommands();
}

void TfrmTestSheet::restorePlacement() {
  TIniOut &ini = dm_.WorkstationSettings();
  QRect r(ini.ReadInteger(kSection, "Left", 20), ini.ReadInteger(kSection, "Top", 20),
          qMax(kMinWidth, ini.ReadInteger(kSection, "Width", 895)), qMax(kMinHeight, ini.ReadInteger(kSection, "Height", 450)));
  // A window that would reach past the screen's edge moves up or left.
  if (const QScreen *screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    r.moveLeft(qMax(area.left(), r.left()));
    r.moveTop(qMax(area.top(), r.top()));
  }
  setGeometry(r);
  const TTestSheetView view = viewOf(ini.ReadInteger(kSection, "View", int(dm_.TestSheetView)));
  dm_.SetTestSheetView(view);
  cbxView_->setCurrentIndex(int(view));
}

void TfrmTestSheet::savePlacement() {
  TIniOut &ini = dm_.WorkstationSettings();
  const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  ini.WriteInteger(kSection, "Width", r.width());
  ini.WriteInteger(kSection, "Height", r.height());
  ini.WriteInteger(kSection, "Top", r.top());
  ini.WriteInteger(kSection, "Left", r.left());
  ini.WriteInteger(kSection, "View", int(dm_.TestSheetView));
}

} // namespace quenda
