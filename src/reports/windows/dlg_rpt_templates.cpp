/*
 * Shows the report definitions of the data module's templates table in a grid, with side buttons
 * that reorder them and bottom buttons that design, delete or clone the current one. Every button
 * handler except Close runs through a wrapper that turns a thrown std::exception into an error
 * box. The constructor registers a state-change callback on the data module and the destructor
 * clears it. While the table is editing a record, that callback tints the grid and disables
 * reordering. Cloning sets the module's AllowReportInsert flag only around its append and post,
 * and a shift-double-click on the side panel opens the maintenance editor for the current row.
 */
#include "reports/windows/dlg_rpt_templates.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "reports/rules/report_definitions.h"
#include "reports/rules/template_store.h"
#include "reports/windows/dlg_rpt_tbl_edit.h"
#include "reports/windows/dlg_std_report.h"
#include "shell/data_module.h"
#include "shell/rights.h"
#include "widgets/db_grid.h"
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenda::reports {

using widgets::gridColumn;

TdlgRptTemplates::TdlgRptTemplates(TdmOps &dm, TdlgStdReport *reportDialog)
    : QDialog(reportDialog), dm_(dm), dialog_(reportDialog) {
  setObjectName("dlgRptTemplates");
  auto *outer = new QVBoxLayout(this);
  auto *body = new QHBoxLayout;
  grdTemplates = new widgets::DbGrid(this);
  grdTemplates->setObjectName("grdTemplates");
  grdTemplates->setDataSource(&dm_.dtsReportTemplates);
  grdTemplates->setColumns({gridColumn("MenuSeq", "#", 30), gridColumn("MenuGroup", "Menu Group", 150),
                            gridColumn("MenuName", "Menu Name", 150), gridColumn("Description", "Description", 300),
                            gridColumn("Modified", "Modified", 150, true)});
  // Rows whose Locked value is true get the palette's Light colour as background, marking the
  // reports that DeleteReport refuses to erase.
  grdTemplates->setCellColorCallback([](const widgets::GridRowValues &row, const QString &, widgets::CellColors &colors) {
    if (row.value("Locked").toBool()) colors.background = QApplication::palette().color(QPalette::Light);
  });
  body->addWidget(grdTemplates, 1);
  pnlSide = new QFrame(this);
  pnlSide->setObjectName("pnlSide");
  pnlSide->setToolTip("Rt-Sh-Cl");
  pnlSide->setFrameShape(QFrame::StyledPanel);
  // The filter lets eventFilter see double-clicks on the side panel, which has no handler of its
  // own.
  pnlSide->installEventFilter(this);
  auto *side = new QVBoxLayout(pnlSide);
  btnUp = new QPushButton("Up", pnlSide);
  btnUp->setObjectName("btnUp");
  btnUp->setToolTip("Move record up in list");
  btnDown = new QPushButton("Down", pnlSide);
  btnDown->setObjectName("btnDown");
  btnDown->setToolTip("Move record down in list");
  side->addWidget(btnUp);
  side->addWidget(btnDown);
  side->addStretch();
  body->addWidget(pnlSide);
  outer->addLayout(body);
  auto *buttons = new QHBoxLayout;
  btnEditReport = new QPushButton("Edit Report...", this);
  btnEditReport->setObjectName("btnEditReport");
  btnDeleteReport = new QPushButton("Delete Report...", this);
  btnDeleteReport->setObjectName("btnDeleteReport");
  btnNewReport = new QPushButton("New Report...", this);
  btnNewReport->setObjectName("btnNewReport");
  btnClose = new QPushButton("&Close", this);
  btnClose->setObjectName("btnClose");
  for (QPushButton *b : {btnEditReport, btnDeleteReport, btnNewReport}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  outer->addLayout(buttons);
  resize(860, 360);

  // Only std::exception is caught here, so other exception types still leave the slot; NewReport
  // rethrows its failures so that they end up in this box.
  auto guarded = [this](std::function<void()> f) {
    return [this, f] {
      try {
        f();
      } catch (const std::exception &e) {
        ErrorBox(QString::fromUtf8(e.what()));
      }
    };
  };
  connect(btnUp, &QPushButton::clicked, this, guarded([this] { MoveUp(); }));
  connect(btnDown, &QPushButton::clicked, this, guarded([this] { MoveDown(); }));
  connect(btnEditReport, &QPushButton::clicked, this, guarded([this] { EditReport(); }));
  connect(btnDeleteReport, &QPushButton::clicked, this, guarded([this] { DeleteReport(); }));
  connect(btnNewReport, &QPushButton::clicked, this, guarded([this] { NewReport(); }));
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // The module has a single callback slot, so this assignment replaces any earlier one; the
  // destructor clears it so the module never calls into a destroyed dialog.
  dm_.ReportTemplatesOnStateChange = [this] { stateChanged(); };
  // Called once here so the grid's look matches the table state at the time the dialog opens.
  stateChanged();
}

TdlgRptTemplates::~TdlgRptTemplates() { dm_.ReportTemplatesOnStateChange = nullptr; }

void TdlgRptTemplates::stateChanged() {
  // While browsing, the grid is tinted green and Up and Down are enabled; during an edit they are
  // disabled, so sequence swaps are never asked for on a record being changed.
  const bool browsing = !dm_.tblReportTemplates.isEditing();
  QPalette p = grdTemplates->palette();
  p.setColor(QPalette::Base, browsing ? QColor(192, 220, 192) : QApplication::palette().color(QPalette::Base));
  grdTemplates->setPalette(p);
  btnUp->setEnabled(browsing);
  btnDown->setEnabled(browsing);
}

// The direction is -1 for up and +1 for down, applied through the MenuSeq column.
void TdlgRptTemplates::move(int direction) { dm_.SwapSequence(dm_.tblReportTemplates, "MenuSeq", direction); }

// Designing goes through the report dialog, which reloads the current record before opening the
// designer.
void TdlgRptTemplates::EditReport() { dialog_->DesignReport(); }

void TdlgRptTemplates::DeleteReport() {
  db::Table &t = dm_.tblReportTemplates;
  // An empty table, a missing right or a locked report each end the call with nothing deleted.
  if (t.isEmpty()) return;
  if (!dm_.HasRight(glRPMod)) return;
  if (t.fieldByName("Locked").asBoolean()) {
    ErrorBox("The selected Report is locked and cannot be deleted.");
    return;
  }
  if (ConfirmYesNo("Are you sure you want to PERMANENTLY erase the selected Report?")) t.deleteRecord();
}

bool TdlgRptTemplates::NewReport() {
  db::Table &t = dm_.tblReportTemplates;
  if (t.isEmpty() || !dm_.HasRight(glRPMod)) return false;
  const QString description = t.fieldByName("Description").asString();
  const QString menuName = t.fieldByName("MenuName").asString();
  // The layout and every field value are captured before append, because afterwards the current
  // record is the new empty one.
  const LoadedTemplate layout = ReadTemplate(t.fieldByName("Template").value());
  QVariantMap copy;
  for (int i = 0; i < t.fieldCount(); ++i) copy.insert(t.field(i).name(), t.field(i).value());
  // Cancelling any of the three prompts returns false before anything is written.
  if (!ConfirmOkCancel("Ready to create a \"clone\" of [" + description + "]. Proceed?")) return false;
  const auto title = prompter().input("Clone Report", "Enter a Menu Title for the Report", "Copy of " + menuName, 40);
  if (!title) return false;
  const auto newDescription =
      prompter().input("Clone Report", "Enter a Description for the Report", "Copy of " + description, 50);
  if (!newDescription) return false;
  copy["MenuName"] = *title;
  copy["Description"] = *newDescription;
  // The insert flag is true only while append and post run, and it is reset on both the success
  // and the failure path.
  dm_.AllowReportInsert = true;
  try {
    t.append();
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
      // The clone keeps its own identity, place, lock and stamp; the layout is copied as
      // stored, so one that cannot be read is carried over unchanged rather than lost.
      static const QStringList own{"RecNo", "RecID", "MenuSeq", "Locked"};
      if (own.contains(it.key(), Qt::CaseInsensitive)) continue;
      if (it.key().compare("Template", Qt::CaseInsensitive) == 0) {
        // An empty stored layout becomes a null field rather than an empty value.
        t.fieldByName(it.key()).setValue(layout.stored.isEmpty() ? QVariant() : QVariant(layout.stored));
        continue;
      }
      if (it.key().compare("Modified", Qt::CaseInsensitive) == 0) continue;
      t.fieldByName(it.key()).setValue(it.value());
    }
    t.post();
  } catch (...) {
    // A failed append or post leaves no half-made record behind; the rethrow reaches the button
    // wrapper's error box.
    if (t.isEditing()) t.cancel();
    dm_.AllowReportInsert = false;
    throw;
  }
  dm_.AllowReportInsert = false;
  return true;
}

void TdlgRptTemplates::OpenMaintenanceEditor() {
  // The editor is opened on the RecNo of the current grid row, and the refresh afterwards shows
  // whatever it changed.
  TdlgRptTblEdit editor(dm_, dm_.tblReportTemplates.fieldByName("RecNo").asString(), this);
  editor.exec();
  dm_.tblReportTemplates.refresh();
}

bool TdlgRptTemplates::eventFilter(QObject *watched, QEvent *event) {
  // Only a double-click with Shift held on the side panel is handled; returning true keeps the
  // event from going further.
  if (watched == pnlSide && event->type() == QEvent::MouseButtonDblClick &&
      (static_cast<QMouseEvent *>(event)->modifiers() & Qt::ShiftModifier)) {
    OpenMaintenanceEditor();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace quenda::reports
