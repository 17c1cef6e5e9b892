/*
 * Shows audit rows in a read-only grid whose columns are the audit titles. The caption is fixed as
 * "Changes", and the label names the record, or says that no changes were recorded. ShowChanges
 * reads the rows for a filter and runs the dialog modally.
 */
#include "shell/windows/dlg_show_changes.h"
#include "ui_dlg_show_changes.h"
#include <QHeaderView>

namespace quenda {

TdlgShowChanges::TdlgShowChanges(const QString &record, const QList<QStringList> &rows, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TdlgShowChanges>()) {
  ui_->setupUi(this);
  setWindowTitle("Changes");
  // With no rows, the grid keeps its headers but has no lines.
  ui_->lblRecord->setText(rows.isEmpty() ? record + ": no changes recorded." : record);
  const QStringList titles = storage::AuditColumnTitles();
  ui_->grdChanges->setColumnCount(int(titles.size()));
  ui_->grdChanges->setHorizontalHeaderLabels(titles);
  ui_->grdChanges->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < titles.size(); ++c) {
      auto *item = new QTableWidgetItem(rows[r][c]);
      // The tooltip shows the whole text, since columns wider than 240 px are cut.
      item->setToolTip(rows[r][c]);
      ui_->grdChanges->setItem(r, c, item);
    }
  ui_->grdChanges->verticalHeader()->hide();
  ui_->grdChanges->resizeColumnsToContents();
  for (int c = 0; c < ui_->grdChanges->columnCount(); ++c)
    ui_->grdChanges->setColumnWidth(c, qMin(ui_->grdChanges->columnWidth(c), 240));
  connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TdlgShowChanges::~TdlgShowChanges() = default;

void ShowChanges(QWidget *parent, db::Connection &connection, const storage::AuditRowFilter &filter,
                 const QString &record) {
  TdlgShowChanges dialog(record, storage::ReadAuditRows(connection, filter), parent);
  dialog.exec();
}

} // namespace quenda
