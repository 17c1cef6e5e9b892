/*
 * The options dialog binds its entries and check boxes to the data module's options source and
 * leaves the Edit/Save, Save & Close and Close/Cancel decisions to OptionsEditing. After each of
 * those actions it repaints the button texts and field looks from that object's state. The
 * constructor turns auto-edit off on the shared source and the destructor puts the earlier value
 * back, so the setting is changed only while a window exists. A file-wide pointer holds the window
 * while it lives, and openInstance hands it out so the inactivity logout can call closeForLogout.
 * The page chosen at construction decides the title, the fixed width and which entry takes focus
 * on Edit.
 */
#include "admin/windows/frm_options.h"
#include "admin/windows/admin_commands.h"
#include "shell/data_module.h"
#include "widgets/run_guarded.h"
#include "shell/windows/fixed_dialog.h"
#include "shell/windows/user_guide.h"
#include "ui_frm_options.h"
#include "widgets/field_look.h"
#include <QPointer>

namespace quenda {

namespace {

// A function-local static, so the pointer exists on first use; as a QPointer it also reads null
// once the window object is destroyed.
QPointer<TfrmOptions> &shownWindow() {
  static QPointer<TfrmOptions> window;
  return window;
}

constexpr int kWindowHeight = 180;

} // namespace

TfrmOptions::TfrmOptions(TdmOps &dm, Page page, int right, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(new Ui::TfrmOptions), editing_(dm, right), page_(page) {
  ui_->setupUi(this);

  // Entries change the record only after Edit, which checks the caller's right.
  previousAutoEdit_ = dm_.dtsOptions.autoEdit();
  // dtsOptions belongs to the data module and outlives this window, so the earlier value is kept
  // and restored by the destructor.
  dm_.dtsOptions.setAutoEdit(false);

  db::DataSource *source = &dm_.dtsOptions;
  ui_->edtCONAME->setDataSource(source);
  ui_->edtCONAME->setFieldName("CONAME");
  ui_->edtDBIdleMins->setDataSource(source);
  ui_->edtDBIdleMins->setFieldName("DBIDLEMINS");
  ui_->edtAPIdleMins->setDataSource(source);
  ui_->edtAPIdleMins->setFieldName("APIDLEMINS");
  ui_->edtP_PlotLastN->setDataSource(source);
  ui_->edtP_PlotLastN->setFieldName("P_PlotLastN");
  // The limits come from OptionsEditing's constants, so the entries and the editing rules agree on
  // the same ranges.
  ui_->edtDBIdleMins->setValueRange(OptionsEditing::kMinRecordIdleMinutes, OptionsEditing::kMaxMinutes);
  ui_->edtAPIdleMins->setValueRange(OptionsEditing::kMinAppIdleMinutes, OptionsEditing::kMaxMinutes);
  ui_->edtP_PlotLastN->setValueRange(OptionsEditing::kMinPlotLastN, OptionsEditing::kMaxPlotLastN);
  // Each pair ties a check box to its plot field; the loop below gives all seven the same source.
  const std::pair<widgets::DbCheckBox *, const char *> checks[] = {
      {ui_->chkP_Grid, "P_Grid"},           {ui_->chkP_Connect, "P_Connect"},
      {ui_->chkP_LinearRegression, "P_LinearRegression"},
      {ui_->chkP_PlotUR, "P_PlotUR"},       {ui_->chkP_PlotUA, "P_PlotUA"},
      {ui_->chkP_PlotLA, "P_PlotLA"},       {ui_->chkP_PlotLR, "P_PlotLR"}};
  for (const auto &[box, field] : checks) {
    box->setDataSource(source);
    box->setFieldName(field);
  }

  connect(ui_->Button1, &QPushButton::clicked, this, &TfrmOptions::button1Clicked);
  connect(ui_->Button2, &QPushButton::clicked, this, &TfrmOptions::button2Clicked);
  connect(ui_->Button3, &QPushButton::clicked, this, &TfrmOptions::button3Clicked);
  connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir()); });

  // A data folder that locks its options allows neither editing nor saving.
  ui_->Button1->setEnabled(!editing_.locked());
  ui_->Button2->setEnabled(!editing_.locked());
  // The data module calls this on each state change of the options record, so the buttons follow
  // edits begun or ended elsewhere; the destructor clears it before the window goes.
  dm_.OptionsOnStateChange = [this] { showState(); };

  selectPage(page);
  showState();
  // Registered last, once the window is fully built, so openInstance never hands out a half-made
  // window.
  shownWindow() = this;
}

TfrmOptions::~TfrmOptions() {
  dm_.OptionsOnStateChange = nullptr;
  dm_.dtsOptions.setAutoEdit(previousAutoEdit_);
  // Cleared only if the slot still points here, so a later window's registration is kept.
  if (shownWindow() == this) shownWindow() = nullptr;
}

void TfrmOptions::ShowOptions(TdmOps &dm, Page page, int right, QWidget *parent) {
  // A stack object: exec blocks until the window closes, then the destructor restores auto-edit
  // and drops the registration.
  TfrmOptions window(dm, page, right, parent);
  window.exec();
}

TfrmOptions *TfrmOptions::openInstance() { return shownWindow(); }

void TfrmOptions::selectPage(Page page) {
  QWidget *shown = page == PlotPage ? ui_->tsPlot : ui_->tsMain;
  QWidget *hidden = page == PlotPage ? ui_->tsMain : ui_->tsPlot;
  // The hidden page must not widen the window: each dialog has its own width.
  hidden->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  ui_->pgcOptions->setCurrentWidget(shown);
  setWindowTitle(page == PlotPage ? "Plot Options" : "Program Options");
  // The layout is activated first so the new size policies count before the size is fixed.
  layout()->activate();
  // The width depends on the page, 355 for plot and 540 for program options; both share
  // kWindowHeight.
  MakeFixedDialog(*this, QSize(page == PlotPage ? 355 : 540, kWindowHeight));
}

void TfrmOptions::showState() {
  const bool editing = editing_.editing();
  ui_->Button1->setText(editing_.primaryText());
  ui_->Button2->setText("Save && Close");
  ui_->Button2->setVisible(editing_.saveAndCloseVisible());
  ui_->Button3->setText(editing_.closeText());
  // Button1 is the default, so Enter runs Edit or Save.
  ui_->Button1->setDefault(true);
  widgets::applyFieldLook({ui_->edtDBIdleMins, ui_->edtAPIdleMins, ui_->edtCONAME, ui_->edtP_PlotLastN},
                          editing ? widgets::FieldLook::Editing : widgets::FieldLook::ReadOnly);
}

void TfrmOptions::guarded(const std::function<void()> &action) {
  // Whatever the action did, the texts and looks are repainted from the state OptionsEditing ended
  // in.
  RunGuarded(action);
  showState();
}

void TfrmOptions::button1Clicked() {
  // Checked again because the method is public and can be called apart from the disabled button.
  if (editing_.locked()) return;
  guarded([this] {
    const bool wasEditing = editing_.editing();
    editing_.primary();
    // Focus moves only on the switch from viewing to editing; a click that saves leaves focus
    // alone.
    if (!wasEditing && editing_.editing()) {
      // The cast gives both branches one type, since the two entries are different widget classes.
      QWidget *first = page_ == PlotPage ? static_cast<QWidget *>(ui_->edtP_PlotLastN) : ui_->edtCONAME;
      first->setFocus();
    }
  });
}

void TfrmOptions::button2Clicked() {
  if (editing_.locked()) return;
  bool close = false;
  // close is set inside the guard; if saveAndClose does not return normally it stays false and the
  // window stays open.
  guarded([this, &close] { close = editing_.saveAndClose(); });
  if (close) accept();
}

void TfrmOptions::button3Clicked() {
  bool close = false;
  guarded([this, &close] { close = editing_.closeOrCancel(); });
  // The base reject is called directly, because this class's reject would come back here.
  if (close) QDialog::reject();
}

void TfrmOptions::closeForLogout() {
  editing_.closeForLogout();
  // The base reject is called straight away, so this close does not depend on closeOrCancel's
  // answer.
  QDialog::reject();
}

void TfrmOptions::reject() {
  // Escape and the title bar's close button act as Close/Cancel.
  button3Clicked();
}

void ExecuteOptions(TdmOps &dm, QWidget *parent) {
  // The menu command always opens the program page and demands the right gpOPMod.
  TfrmOptions::ShowOptions(dm, TfrmOptions::ProgramPage, gpOPMod, parent);
}

} // namespace quenda
