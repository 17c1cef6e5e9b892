/*
 * Builds the plant/unit selection dialog over the data module's plant table, with PlantSelection
 * holding the choice and doing the work. The grid and the navigator both show dtsPlant. Navigator
 * buttons first pass through beforeNavigatorAction, which hands insert, delete, edit, post and
 * cancel to the selection. Every change of the selection calls showSelection through its changed
 * callback, which refreshes the labels and the OK and Create Folder buttons. The shown dialog is
 * kept in a static pointer for the logout, and dtsPlant's autoEdit is off for the dialog's
 * lifetime.
 */
#include "admin/windows/dlg_sel_plant.h"
#include "admin/windows/admin_commands.h"
#include "shell/data_module.h"
#include "shell/record_stamp.h"
#include "shell/windows/user_guide.h"
#include "ui_dlg_sel_plant.h"
#include "widgets/field_look.h"
#include <QButtonGroup>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QShortcut>

namespace quenda {

using widgets::NavButton;

namespace {

QPointer<TdlgSelPlant> &shownDialog() {
  // A QPointer becomes null by itself when the dialog is destroyed; the destructor also clears it.
  static QPointer<TdlgSelPlant> dialog;
  return dialog;
}

widgets::GridColumn column(const QString &field, const QString &title, int width) {
  widgets::GridColumn c;
  c.fieldName = field;
  c.title = title;
  c.width = width;
  return c;
}

// Gives 18 columns: the read-only code, the name, 10 custom plan fields, a plan memo, 4 results
// fields and a results memo.
QVector<widgets::GridColumn> plantColumns() {
  widgets::GridColumn code = column("PLANT_CODE", "Plant~Code", 48);
  code.readOnly = true;
  QVector<widgets::GridColumn> columns{code, column("PLANT_NAME", "Plant Name", 260)};
  for (int i = 1; i <= 10; ++i)
    columns << column(QString("LABEL_%1").arg(i), QString("Custom Plan Field %1").arg(i), 160);
  columns << column("LABEL_M", "Custom Plan Memo Field ", 190);
  for (int i = 1; i <= 4; ++i)
    columns << column(QString("LABEL_R%1").arg(i), QString("Custom Results Field %1").arg(i), 180);
  columns << column("LABEL_RM", "Custom Results Memo Field ", 210);
  return columns;
}

} // namespace

TdlgSelPlant::TdlgSelPlant(TdmOps &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(new Ui::TdlgSelPlant), selection_(dm) {
  ui_->setupUi(this);

  // Typing into the list must not start an edit on its own: renaming needs its right.
  previousAutoEdit_ = dm_.dtsPlant.autoEdit();
  dm_.dtsPlant.setAutoEdit(false);

  ui_->grdPlant->setDataSource(&dm_.dtsPlant);
  ui_->grdPlant->setColumns(plantColumns());
  ui_->grdPlant->setGridReadOnly(false);
  // Escape in the list asks like the navigator's Cancel.
  ui_->grdPlant->setCancelCheck([this] { return selection_.confirmCancel(); });
  ui_->grdPlant->horizontalHeader()->setMinimumHeight(2 * fontMetrics().height() + 8);
  ui_->grdPlant->setCellColorCallback(
      [this](const widgets::GridRowValues &, const QString &field, widgets::CellColors &colors) {
        if (field != "PLANT_CODE") return;
        colors.background = QColor(Qt::cyan);
        // Only PLANT_CODE cells are recoloured; every other field keeps the grid's own colours.
        colors.foreground = palette().color(QPalette::WindowText);
      });
  connect(ui_->grdPlant, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrentPlant(); });
  // Enter on a row chooses it as a double-click does and hands the focus on (to OK, or to Create
  // Folder first), so the keyboard alone gets past the list. An open cell editor keeps its Enter:
  // the shortcut acts only while the grid has the focus.
  for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto *choose = new QShortcut(key, ui_->grdPlant, nullptr, nullptr, Qt::WidgetShortcut);
    connect(choose, &QShortcut::activated, this, [this] {
      // Enter is also ignored while the plant record is being edited, so finishing an edit never
      // chooses a plant by accident.
      if (dm_.tblPlant.isEditing()) return;
      chooseCurrentPlant();
      if (ui_->btnOK->isEnabled()) ui_->btnOK->setFocus();
      else if (ui_->btnMakeFolder->isEnabled()) ui_->btnMakeFolder->setFocus();
    });
  }

  widgets::DbNavigator *nav = ui_->navPlant;
  nav->setDataSource(&dm_.dtsPlant);
  nav->setVisibleButtons({NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                          NavButton::Cancel});
  nav->setHint(NavButton::Insert, "Insert new record. [Ctrl-Insert]");
  nav->setHint(NavButton::Delete, "Delete current record. [Ctrl-Delete]");
  nav->setHint(NavButton::Edit, "Edit current record. [Ctrl-Enter]");
  nav->setHint(NavButton::Post, "Post changes to current record. [Ctrl-Enter]");
  nav->setHint(NavButton::Cancel, "Cancel changes made to current record");
  // The extra button shows who last modified the current plant record.
  nav->addButton("btnRecordStamp", "i", "Last modified by...", [this] { ShowRecordStamp(dm_.tblPlant); });
  nav->setBeforeAction([this](NavButton button) { return beforeNavigatorAction(int(button)); });

  auto *units = new QButtonGroup(this);
  const QList<QRadioButton *> radios = {ui_->rdoUnit0, ui_->rdoUnit1, ui_->rdoUnit2, ui_->rdoUnit3,
                                        ui_->rdoUnit4};
  // Button ids 0 to 4 match the rdoUnitN names that showSelection looks up by number.
  for (int i = 0; i < radios.size(); ++i) units->addButton(radios[i], i);
  connect(units, &QButtonGroup::idClicked, this, [this](int id) { selection_.setUnit(id); });

  connect(ui_->btnOK, &QPushButton::clicked, this, &TdlgSelPlant::okClicked);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui_->btnMakeFolder, &QPushButton::clicked, this, [this] {
    if (selection_.createFolder()) ui_->btnOK->setFocus();
  });
  connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { OpenUserGuide(dm_.HomeDir()); });

  widgets::applyFieldLook(ui_->edtPlantName, widgets::FieldLook::ReadOnly);
  // Set before the first showSelection and cleared first in the destructor, so the selection never
  // calls into a dialog being destroyed.
  selection_.changed = [this] { showSelection(); };
  showSelection();
  shownDialog() = this;
}

TdlgSelPlant::~TdlgSelPlant() {
  selection_.changed = nullptr;
  dm_.dtsPlant.setAutoEdit(previousAutoEdit_);
  if (shownDialog() == this) shownDialog() = nullptr;
}

TdlgSelPlant *TdlgSelPlant::openInstance() { return shownDialog(); }

void TdlgSelPlant::showSelection() {
  ui_->lblPlantCode->setText(selection_.chosenCode());
  ui_->edtPlantName->setText(selection_.chosenName().trimmed());
  // Looks the radio up by name under rdoUnit; a unit outside 0 to 4 finds none and leaves the
  // radios as they are.
  if (QAbstractButton *unit = ui_->rdoUnit->findChild<QRadioButton *>(
          QString("rdoUnit%1").arg(selection_.chosenUnit())))
    unit->setChecked(true);
  ui_->lblPlantPath->setText(QDir::toNativeSeparators(selection_.plantFolder()));
  ui_->lblPlantPath->setToolTip(ui_->lblPlantPath->text());
  ui_->lblExists->setVisible(selection_.folderExists());
  ui_->btnOK->setEnabled(selection_.okEnabled());
  ui_->btnMakeFolder->setEnabled(selection_.makeFolderEnabled());
  showTableState();
}

void TdlgSelPlant::showTableState() {
  // A browsed list is for choosing; it takes the entry colour only while a record is edited.
  widgets::applyFieldLook(ui_->grdPlant, dm_.tblPlant.isEditing() ? widgets::FieldLook::Editing
                                                                  : widgets::FieldLook::ReadOnly);
}

void TdlgSelPlant::chooseCurrentPlant() { selection_.choosePlant(); }

void TdlgSelPlant::okClicked() {
  // Repeats the enabled check, because okClicked is public and can be called while OK is disabled.
  if (!selection_.okEnabled()) return;
  selection_.accept();
  accept();
}

// Goes through done like every other close, so a plant record being edited is settled there.
void TdlgSelPlant::closeForLogout() { reject(); }

void TdlgSelPlant::done(int result) {
  // A plant record left in edit state would otherwise stay locked after the dialog is gone.
  dm_.SettlePending(dm_.tblPlant);
  QDialog::done(result);
}

bool TdlgSelPlant::beforeNavigatorAction(int button) {
  switch (NavButton(button)) {
  case NavButton::Insert:
    // The focus moves to the list only when the selection actually started the insert.
    if (selection_.insertPlant()) ui_->grdPlant->setFocus();
    return true;
  case NavButton::Delete:
    selection_.deletePlant();
    return true;
  case NavButton::Edit:
    if (selection_.editPlant()) ui_->grdPlant->setFocus();
    return true;
  case NavButton::Post:
    selection_.beforePost();
    // Post runs the selection's checks and returns false.
    return false;
  case NavButton::Cancel:
    // Cancel returns true only when the user declines to cancel.
    return !selection_.confirmCancel();
  default:
    return false;
  }
}

bool ExecuteSelectPlant(TdmOps &dm, QWidget *parent) {
  // The plant/unit database stays closed while plants may be renamed or deleted.
  if (dm.PlantConnected()) dm.ClosePlantDatabase();
  // Built after the plant database is closed, so renames and deletes happen while it is shut.
  TdlgSelPlant dialog(dm, parent);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace quenda
