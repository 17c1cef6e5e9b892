/*
 * A modal locate dialog over the component table's search copy. The incremental search edit and
 * the grid share one data source on that copy, and OK or a double click on a row accepts. Locate
 * closes the copy, gives it the component table's index, opens it for the dialog's lifetime and
 * closes it through withRestore's second function. A file-static guarded pointer records the
 * dialog being shown, for openInstance.
 */
#include "plan/windows/dlg_component_search.h"
#include "db/field.h"
#include "db/table.h"
#include "plan/finally.h"
#include "plan/windows/form_parts.h"
#include "shell/data_module.h"
#include "widgets/db_grid.h"
#include "widgets/incremental_search_edit.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quenda {

using plan::gridColumn;

namespace {

// The QPointer turns null on its own when the dialog is destroyed.
QPointer<TdlgComponentSearch> &shownDialog() {
  static QPointer<TdlgComponentSearch> dialog;
  return dialog;
}

} // namespace

TdlgComponentSearch::TdlgComponentSearch(TdmOps &dm, const QString &caption, QWidget *parent)
    : QDialog(parent), dm_(dm), source_(&dm.tblComponentsSearch) {
  setObjectName("dlgSearch");
  setWindowTitle(caption);
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel("Component List", this);
  edtSearch_ = new widgets::IncrementalSearchEdit(this);
  edtSearch_->setObjectName("edtSearch");
  // Typed text is upper-cased before it searches the key order.
  edtSearch_->setUpperCase(true);
  edtSearch_->setDataSource(&source_);
  label->setBuddy(edtSearch_);
  grdSearch_ = new widgets::DbGrid(this);
  grdSearch_->setObjectName("grdSearch");
  grdSearch_->setDataSource(&source_);
  grdSearch_->setColumns({gridColumn("Component_Number", "Component_Number", 110),
                          gridColumn("Short_TPNS", "Short TPNS", 80), gridColumn("Description", "Description", 200),
                          gridColumn("System", "System", 70), gridColumn("IST_Category", "Cat", 40),
                          gridColumn("ASME_Class", "Class", 45), gridColumn("ISO_Number", "ISO Number", 100),
                          gridColumn("PID_Number", "PID Number", 100),
                          gridColumn("Manufacturer_Dwg_No", "Manufacturer Drawing", 130),
                          gridColumn("Penetration_Number", "Pen #", 60)});
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(grdSearch_, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(edtSearch_);
  layout->addWidget(grdSearch_, 1);
  layout->addWidget(buttons);
  resize(900, 420);
  // The most recently constructed dialog is the one reported.
  shownDialog() = this;
}

TdlgComponentSearch::~TdlgComponentSearch() {
  // Clears only its own entry, so a newer dialog stays registered.
  if (shownDialog() == this) shownDialog() = nullptr;
}

TdlgComponentSearch *TdlgComponentSearch::openInstance() { return shownDialog(); }

QString TdlgComponentSearch::chosenKey() const {
  const db::Table &copy = dm_.tblComponentsSearch;
  // Empty when the copy is closed or has no rows.
  if (!copy.isActive() || copy.isEmpty()) return {};
  return copy.fieldByName("COMP_ID").asString().trimmed();
}

QString TdlgComponentSearch::Locate(TdmOps &dm, const QString &caption, QWidget *parent) {
  db::Table &copy = dm.tblComponentsSearch;
  copy.close();
  // The index is set while the copy is closed, so the copy opens in the editor's order.
  copy.setIndexName(dm.tblComponents.indexName());
  return plan::withRestore(
      [&] {
        copy.open();
        TdlgComponentSearch dialog(dm, caption, parent);
        // The key is read while the dialog and the open copy still exist; Cancel gives an empty
        // key.
        return dialog.exec() == QDialog::Accepted ? dialog.chosenKey() : QString();
      },
      [&] { copy.close(); });
}

} // namespace quenda
