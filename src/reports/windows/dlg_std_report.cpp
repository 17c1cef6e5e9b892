/*
 * Runs standard reports: picks a definition of the chosen group from the data module's templates
 * table, shows its title, description, revision and filter panels, and prints it to a preview or a
 * file. The constructor opens the run context's connections and builds a ReportPreparation with a
 * connection resolver, the options table and working-window callbacks, then seeds its globals.
 * Expected order: SelectReportGroup filters the table and fills the list, and CurrentReport then
 * loads the definition, layout, queries and panels. RunReport, RunReportToFile and DesignReport
 * copy the edited fields into the globals and prepare data before laying out. The template list
 * and designer are opened from here, and CloseForShutdown closes them one at a time.
 */
#include "reports/windows/dlg_std_report.h"
#include "base/prompts.h"
#include "db/controls_off.h"
#include "db/db_error.h"
#include "db/expr/expression.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/windows/report_designer_window.h"
#include "reports/engine/windows/report_preview_window.h"
#include "reports/rules/report_definitions.h"
#include "reports/windows/dlg_rpt_templates.h"
#include "reports/windows/filter_panels.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include "shell/try_edit.h"
#include "shell/windows/frm_working.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

namespace quenda::reports {

namespace {
// A QPointer becomes null when its dialog is destroyed, so current() yields null rather than a
// dangling pointer to the last dialog constructed.
QPointer<TdlgStdReport> currentDialog;
const QColor kReadOnlyColour(192, 220, 192);  // money green

void readOnlyLook(QWidget *w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, kReadOnlyColour);
  p.setColor(QPalette::Button, kReadOnlyColour);
  w->setPalette(p);
}
} // namespace

TdlgStdReport *TdlgStdReport::current() { return currentDialog; }

TdlgStdReport::TdlgStdReport(TdmOps &dm, QWidget *parent) : QDialog(parent), dm_(dm), context_(new ReportRunContext) {
  setObjectName("dlgStdReport");
  setWindowTitle("Reports");
  currentDialog = this;
  // Parented to the dialog so the context is deleted with it, unless the destructor hands it to a
  // preview that is still open.
  context_->setParent(this);
  // The value is stored here but applied to the button only in showEvent, so a change made before
  // the dialog is shown still takes effect.
  TemplateButtonEnabled = dm_.HasRight(glRPMod, true);
  if (dm_.adcOps.isConnected()) context_->ops.open(dm_.adcOps.path());
  if (dm_.adcPlant.isConnected()) context_->plant.open(dm_.adcPlant.path(), dm_.adcOps.path());
  if (dm_.adcSession.isConnected()) context_->session.open(dm_.adcSession.path());
  ReportRunContext *ctx = context_;
  // Without an open ops database there is no options table, and the preparation receives a null
  // options pointer.
  if (ctx->ops.isOpen()) {
    ctx->options = std::make_unique<db::Table>(ctx->ops.connection(), "OPTIONS.ADT");
    ctx->options->open();
  }
  ctx->prep = std::make_unique<ReportPreparation>(ReportEnvironment{
      [ctx](ReportDb db) -> db::Connection & {
        // Any value other than Plant or Session resolves to the ops connection; a closed
        // connection throws instead of handing back an unusable one.
        ReportConnection &c = db == ReportDb::Plant ? ctx->plant : db == ReportDb::Session ? ctx->session : ctx->ops;
        if (!c.isOpen()) throw ReportError(db == ReportDb::Plant ? "No plant/unit is open." : "The database is not open.");
        return c.connection();
      },
      ctx->options.get(),
      [](bool on) {
        // Only switching off does anything here; the window is shown by the progress callback
        // below.
        if (!on) HideWorking();
      },
      [](qint64 runningMs) {
        // A query that takes longer than a second shows the working window, whose button cancels it.
        if (runningMs < 1000) return false;
        // Example: at 800 ms the callback returns false and shows nothing; at 1500 ms it shows the
        // window once, lets events run so a click on its button is seen, and returns whether
        // cancel was pressed.
        if (!CurrentWorkingWindow())
          ShowWorking(QApplication::applicationName(), "Preparing report data...", false, WorkingAnimation::None, true);
        QApplication::processEvents();
        return WorkingAbortClicked();
      }});
  QVariantMap &g = ctx->prep->globals;
  g["InitialPageNo"] = 1;
  g["PlantUnit"] = dm_.UnitName();
  g["PlantName"] = dm_.PlantName();
  // Example: plant "A" with unit "2" gives "A -- 2".
  g["PlantUnitName"] = dm_.PlantName() + " -- " + dm_.UnitName();
  buildUi();
}

TdlgStdReport::~TdlgStdReport() {
  // Filters outlive no panel: unbind before the panels go.
  for (FilterPanelWidget *p : findChildren<FilterPanelWidget *>()) p->blockSignals(true);
  if (preview_) {
    context_->setParent(preview_);  // the open preview keeps reading the run's data
  }
}

void TdlgStdReport::buildUi() {
  auto *outer = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  cbxTemplate = new QComboBox(this);
  cbxTemplate->setObjectName("cbxTemplate");
  readOnlyLook(cbxTemplate);
  form->addRow("Report Name", cbxTemplate);
  edtReportDescription = new QLineEdit(this);
  edtReportDescription->setObjectName("edtReportDescription");
  edtReportDescription->setReadOnly(true);
  readOnlyLook(edtReportDescription);
  form->addRow("Description", edtReportDescription);
  // The edit and button are created through reference parameters, so the caller's member pointers
  // are set by the call.
  auto withButton = [this](QLineEdit *&edit, const char *name, QPushButton *&button, const char *buttonName,
                           const char *hint) {
    auto *row = new QHBoxLayout;
    edit = new QLineEdit(this);
    edit->setObjectName(name);
    button = new QPushButton("Set as default", this);
    button->setObjectName(buttonName);
    button->setToolTip(hint);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
  };
  form->addRow("Title", withButton(edtTitle, "edtTitle", btnSetDefaultTitle, "btnSetDefaultTitle",
                                   "Set displayed Title as the default for this report."));
  form->addRow("Revision", withButton(edtReportRevision, "edtReportRevision", btnSetDefaultRevision,
                                      "btnSetDefaultRevision", "Set displayed Revision as the default for this report."));
  edtReportDate = new QDateEdit(QDate::currentDate(), this);
  edtReportDate->setObjectName("edtReportDate");
  edtReportDate->setCalendarPopup(true);
  form->addRow("Report Date", edtReportDate);
  edtInitialPageNo = new QSpinBox(this);
  edtInitialPageNo->setObjectName("edtInitialPageNo");
  edtInitialPageNo->setRange(1, 99999);
  edtInitialPageNo->setValue(1);
  form->addRow("Page Number On First Page", edtInitialPageNo);
  btnEditTemplates = new QPushButton("Edit Templates...", this);
  btnEditTemplates->setObjectName("btnEditTemplates");
  btnEditTemplates->setToolTip("Create, modify or delete reports.");
  form->addRow(QString(), btnEditTemplates);
  outer->addLayout(form);
  // Room for a whole description (50 characters) beside its caption.
  edtReportDescription->setMinimumWidth(edtReportDescription->fontMetrics().averageCharWidth() * 52);

  pnlHeading = new QLabel("Report Setup", this);
  pnlHeading->setObjectName("pnlHeading");
  pnlHeading->setAlignment(Qt::AlignCenter);
  pnlHeading->setFrameShape(QFrame::StyledPanel);
  outer->addWidget(pnlHeading);
  panelsLayout_ = new QVBoxLayout;
  panelsLayout_->setSpacing(1);
  ReportPreparation &p = *context_->prep;
  pnlMD = new DatePickPanel(p.MD, this);
  pnlCRF1 = new CharRangePanel(p.CRF1, this);
  pnlPSF = new PlanStatusPanel(p.PSF, this);
  pnlMF1 = new MappedKeyPanel(1, p.MF1, this);
  pnlMF2 = new MappedKeyPanel(2, p.MF2, this);
  pnlDF1 = new DateFilterPanel(p.DF1, this);
  // Index i pairs panel number i+1 with the filter of the same number, for example pnlNF[0] with
  // NF1.
  TkfNumericFilter *nf[] = {&p.NF1, &p.NF2, &p.NF3};
  TkfCharFilter *cf[] = {&p.CF1, &p.CF2, &p.CF3};
  for (int i = 0; i < 3; ++i) pnlNF[i] = new NumericFilterPanel(i + 1, *nf[i], this);
  for (int i = 0; i < 3; ++i) pnlCF[i] = new CharFilterPanel(i + 1, *cf[i], this);
  // Every panel starts hidden in PanelOrder's sequence, and LoadDefinition shows the ones the
  // definition uses. panel() must know every name that PanelOrder returns, because its result is
  // used without a null check.
  for (const QString &name : ReportPreparation::PanelOrder()) {
    FilterPanelWidget *w = panel(name);
    w->setVisible(false);
    panelsLayout_->addWidget(w);
  }
  outer->addLayout(panelsLayout_);

  auto *buttons = new QHBoxLayout;
  btnRunReport = new QPushButton("Run Report", this);
  btnRunReport->setObjectName("btnRunReport");
  btnRunReport->setDefault(true);
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnHelp = new QPushButton("Help", this);
  btnHelp->setObjectName("btnHelp");
  buttons->addStretch();
  buttons->addWidget(btnRunReport);
  buttons->addWidget(btnClose);
  buttons->addWidget(btnHelp);
  outer->addLayout(buttons);
  outer->addStretch();

  // activated fires only on a user's choice, not on setCurrentIndex calls made in code.
  connect(cbxTemplate, &QComboBox::activated, this, [this](int i) { ChooseReport(i); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnRunReport, &QPushButton::clicked, this, [this] {
    try {
      RunReport();
    } catch (const std::exception &e) {
      ErrorBox(QString::fromUtf8(e.what()));
    }
  });
  connect(btnEditTemplates, &QPushButton::clicked, this, [this] { editTemplates(); });
  connect(btnSetDefaultTitle, &QPushButton::clicked, this, [this] { setDefault("Title", "Title", edtTitle); });
  connect(btnSetDefaultRevision, &QPushButton::clicked, this,
          [this] { setDefault("Revision", "Revision", edtReportRevision); });
  connect(btnHelp, &QPushButton::clicked, this, [] { InformationBox("See the chapter \"Reports\" of the user guide."); });
}

// Maps a panel's object name to its member, or returns null for an unknown name.
FilterPanelWidget *TdlgStdReport::panel(const QString &name) const {
  if (name == "pnlMD") return pnlMD;
  if (name == "pnlCRF1") return pnlCRF1;
  if (name == "pnlPSF") return pnlPSF;
  if (name == "pnlMF1") return pnlMF1;
  if (name == "pnlMF2") return pnlMF2;
  if (name == "pnlDF1") return pnlDF1;
  for (int i = 0; i < 3; ++i) {
    if (name == QString("pnlNF%1").arg(i + 1)) return pnlNF[i];
    if (name == QString("pnlCF%1").arg(i + 1)) return pnlCF[i];
  }
  return nullptr;
}

void TdlgStdReport::showEvent(QShowEvent *event) {
  btnEditTemplates->setEnabled(TemplateButtonEnabled);
  pnlMF1->setKeyListEnabled(KeyList1Enabled);
  pnlMF2->setKeyListEnabled(KeyList2Enabled);
  QDialog::showEvent(event);
}

void TdlgStdReport::fillReportList() {
  // ChooseReport ignores calls while filling_ is set, so rebuilding the list never loads a
  // definition.
  filling_ = true;
  cbxTemplate->clear();
  if (context_->ops.isOpen() || dm_.adcOps.isConnected()) {
    db::Statement q = dm_.adcOps.prepare(
        "select RecNo, MenuGroup, MenuName from StdReports where ReportGroup = ? order by MenuSeq", "Report list");
    q.bind(1, group_);
    while (q.step()) cbxTemplate->addItem(ReportListName(q.value(1).toString(), q.value(2).toString()), q.value(0));
  }
  // If the loaded RecNo is not in the list, findData returns -1 and no entry is shown as selected.
  cbxTemplate->setCurrentIndex(cbxTemplate->findData(Preparation().globals.value("RecNo")));
  filling_ = false;
}

QStringList TdlgStdReport::ReportNames() const {
  QStringList names;
  for (int i = 0; i < cbxTemplate->count(); ++i) names << cbxTemplate->itemText(i);
  return names;
}

void TdlgStdReport::ChooseReport(int index) {
  if (filling_ || index < 0 || index >= cbxTemplate->count()) return;
  db::Table &t = dm_.tblReportTemplates;
  if (t.locate("RecNo", cbxTemplate->itemData(index))) CurrentReport();
}

void TdlgStdReport::SelectReportGroup(const QString &group) {
  group_ = group;
  dm_.FilterReportGroup(group);
  if (!dm_.tblReportTemplates.isActive()) dm_.tblReportTemplates.open();
  dm_.tblReportTemplates.first();
  fillReportList();
  CurrentReport();
}

void TdlgStdReport::SelectReport(int recId) {
  recId_ = recId;
  // A value of -1 keeps the current record and only reloads it.
  if (recId != -1) dm_.tblReportTemplates.locate("RecID", recId);
  CurrentReport();
}

void TdlgStdReport::PresetKeyFilter(const QString &text) { Preparation().MF1.SetSearchString(text); }

void TdlgStdReport::CurrentReport() {
  db::Table &t = dm_.tblReportTemplates;
  // With no current record, nothing is loaded and the fields keep their previous values.
  if (!t.isActive() || t.isEmpty()) return;
  LoadDefinition(t.fieldByName("RecNo").asString());
}

QString TdlgStdReport::listName() const {
  const db::Table &t = dm_.tblReportTemplates;
  return ReportListName(t.fieldByName("MenuGroup").asString(), t.fieldByName("MenuName").asString());
}

void TdlgStdReport::LoadDefinition(const QString &recNo) {
  db::Table &t = dm_.tblReportTemplates;
  const db::ControlsOff quiet{&t};
  // The caller's index is saved so that it can be restored after the lookup by RecNo on PRIMARY,
  // on both the normal and the exception path.
  const QString index = t.indexName();
  try {
    t.setIndexName("PRIMARY");
    if (t.locate("RecNo", recNo)) {
      ReportPreparation &p = Preparation();
      p.globals["RecNo"] = recNo;
      p.globals["Title"] = t.fieldByName("Title").asString();
      p.globals["ReportDescription"] = t.fieldByName("Description").asString();
      p.globals["ReportRevision"] = t.fieldByName("Revision").asString();
      edtTitle->setText(p.globals["Title"].toString());
      edtReportDescription->setText(p.globals["ReportDescription"].toString());
      edtReportRevision->setText(p.globals["ReportRevision"].toString());
      // Long texts are read from their start, not from where a typed text would go on.
      for (QLineEdit *edit : {edtTitle, edtReportDescription, edtReportRevision}) edit->setCursorPosition(0);
      // An unreadable layout is still kept here, so that RunReport and DesignReport can refuse it
      // with its error text.
      loaded_ = LoadTemplate();
      context_->report = loaded_.report;
      const ReportDefinition definition = ReportDefinition::fromDataset(t);
      p.SetupQueries(definition);
      // A failed filter setup is reported, but loading goes on and shows the panels as p.panels
      // then describes them.
      try {
        p.SetupFilterPanels(definition);
      } catch (const std::exception &e) {
        ErrorBox(QString("The filters of [%1] could not be set up: %2").arg(listName(), QString::fromUtf8(e.what())));
      }
      for (const QString &name : ReportPreparation::PanelOrder()) {
        FilterPanelWidget *w = panel(name);
        const FilterPanel &info = p.panels.value(name);
        w->setVisible(info.visible);
        if (!info.visible) continue;
        w->setCaption(info.caption);
        w->setFieldListVisible(info.fieldListVisible);
        w->refresh();
      }
      pnlCRF1->setPickList(p.panels["pnlCRF1"].pickList, p.panels["pnlCRF1"].pickListEnabled);
      // Guarded so that selecting the loaded entry does not trigger another load.
      filling_ = true;
      cbxTemplate->setCurrentIndex(cbxTemplate->findData(recNo));
      filling_ = false;
    }
    t.setIndexName(index);
  } catch (...) {
    t.setIndexName(index);
    throw;
  }
  // Runs even when the RecNo was not found, so the dialog's size still follows the visible panels.
  arrangePanels();
}

void TdlgStdReport::arrangePanels() { adjustSize(); }

LoadedTemplate TdlgStdReport::LoadTemplate() {
  LoadedTemplate t = ReadTemplate(dm_.tblReportTemplates.fieldByName("Template").value());
  if (!t.readable)
    ErrorBox(QString("The layout of [%1] cannot be read: %2\nIt is kept as stored and will not be overwritten.")
                 .arg(listName(), t.error));
  return t;
}

// TryEdit is passed in so that StoreTemplate decides whether the record needs to be put in edit;
// an empty message means there is nothing to report.
TemplateSave TdlgStdReport::SaveTemplate(const LoadedTemplate &loadedFrom, const ReportTemplate &edited) {
  const TemplateSave result = StoreTemplate(dm_.tblReportTemplates, loadedFrom, edited,
                                            [this] { return TryEdit(dm_.tblReportTemplates, 2, true); });
  const QString message = TemplateSaveMessage(result, listName());
  if (!message.isEmpty()) ErrorBox(message);
  return result;
}

// Copies the user's edits into the globals before data is prepared. The description is read-only
// and is not read back.
void TdlgStdReport::readGlobals() {
  QVariantMap &g = Preparation().globals;
  g["Title"] = edtTitle->text();
  g["ReportRevision"] = edtReportRevision->text();
  g["ReportDate"] = edtReportDate->date();
  g["InitialPageNo"] = edtInitialPageNo->value();
}

void TdlgStdReport::RunReport() {
  db::Table &t = dm_.tblReportTemplates;
  if (!t.isActive() || t.isEmpty() || t.fieldByName("RecNo").isNull()) return;
  if (!loaded_.readable)
    throw ReportError(QString("The layout of [%1] cannot be read: %2").arg(listName(), loaded_.error));
  readGlobals();
  ReportPreparation &p = Preparation();
  p.PrepareData();
  // An empty first query means nothing to print, so the user is told and no layout is made.
  if (p.query(0).isEmpty()) {
    InformationBox("There are no records to print.");
    return;
  }
  context_->data = p.Data();
  const LaidOutReport laid = layoutReport(context_->report, context_->data);
  // Only one preview is kept. The preview gets pointers into the run context, which the destructor
  // hands to it if it is still open.
  if (preview_) preview_->close();
  // The report's title names the preview and the files written from it.
  const QString title = p.globals.value("Title").toString().trimmed();
  preview_ = ReportPreviewWindow::showPreview(laid, title.isEmpty() ? windowTitle() : title, parentWidget(),
                                              &context_->report, &context_->data);
}

// Returns false when there are no records; throws when the layout is unreadable or the file's
// extension names no known format.
bool TdlgStdReport::RunReportToFile(const QString &path) {
  readGlobals();
  if (!loaded_.readable)
    throw ReportError(QString("The layout of [%1] cannot be read: %2").arg(listName(), loaded_.error));
  ReportPreparation &p = Preparation();
  p.PrepareData();
  if (p.query(0).isEmpty()) return false;
  context_->data = p.Data();
  const auto format = formatOfFile(path);
  if (!format) throw ReportError(QString("Cannot tell the file type of %1.").arg(path));
  return !runReport(context_->report, context_->data, *format, path).noRecords;
}

void TdlgStdReport::DesignReport() {
  // Reloads the current record first, so the designer starts from the stored layout.
  CurrentReport();
  if (!loaded_.readable) {
    ErrorBox(QString("The layout of [%1] cannot be read, so it cannot be designed: %2").arg(listName(), loaded_.error));
    return;
  }
  readGlobals();
  // If preparation fails, data stays default-constructed and the designer opens without live data.
  ReportData data;
  try {
    Preparation().PrepareData();
    context_->data = Preparation().Data();
    data = context_->data;
  } catch (const std::exception &e) {
    // The layout can still be designed without live data.
    ErrorBox(QString("The report's data could not be prepared: %1").arg(QString::fromUtf8(e.what())));
  }
  ReportDesignerWindow designer(context_->report, &data, this);
  designer.setWindowTitle("Report Designer");
  // Room for a whole page width and the property list: the screen less a margin, at least 600 by 400.
  const QRect room = screen()->availableGeometry().adjusted(100, 50, -100, -50);
  designer.setGeometry(QRect(room.topLeft(), room.size().expandedTo(QSize(600, 400))));
  // Set only while the designer is modal, so that CloseForShutdown can reject it.
  designer_ = &designer;
  const bool saved = designer.exec() == QDialog::Accepted;
  designer_ = nullptr;
  if (!saved) return;
  if (SaveTemplate(loaded_, designer.report()) == TemplateSave::Saved) {
    // After a save, the layout is read back from the stored field, so the next save compares
    // against what is now stored.
    loaded_ = ReadTemplate(dm_.tblReportTemplates.fieldByName("Template").value());
    context_->report = loaded_.report;
  }
}

void TdlgStdReport::editTemplates() {
  // Changing layouts and definitions needs the template right whoever opened the dialog.
  if (!dm_.HasRight(glRPMod)) return;
  auto *list = new TdlgRptTemplates(dm_, this);
  templateList_ = list;
  list->setWindowTitle(windowTitle() + " - Templates");
  // Whether exec returns or throws, the list is deleted, the current definition is reloaded and
  // the combo box is refilled, since the list may have cloned, deleted or reordered reports.
  try {
    list->exec();
  } catch (...) {
    delete list;
    CurrentReport();
    fillReportList();
    throw;
  }
  delete list;
  CurrentReport();
  fillReportList();
}

void TdlgStdReport::setDefault(const QString &column, const QString &what, QLineEdit *edit) {
  db::Table &t = dm_.tblReportTemplates;
  if (!ConfirmYesNo(QString("Set \"%1\" as the default %2 for [%3]?").arg(edit->text(), what, listName()))) return;
  // An edit already in progress is reused; if TryEdit fails, nothing is written.
  if (!t.isEditing() && !TryEdit(t, 2, true)) return;
  t.fieldByName(column).setValue(edit->text());
  t.post();
}

void TdlgStdReport::CloseForShutdown() {
  // Each call closes only the innermost open window, first the designer and then the template
  // list, so repeated calls work outward to the preview and the dialog itself.
  if (designer_ && designer_->isVisible()) {
    designer_->done(QDialog::Rejected);
    return;
  }
  if (templateList_) {
    templateList_->close();
    return;
  }
  if (preview_) preview_->close();
  reject();
}

} // namespace quenda::reports
