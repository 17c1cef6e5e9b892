/*
 * A row-selection dialog over a query on the plant connection, configured through its setters
 * before it is shown. Rows load once, on the first show, in prepareRows: it hides the Rec_No
 * column, formats Value, binds the grid, widens columns, sizes the window and preselects rows. In
 * multi-select mode OK is enabled only while a row is selected, and bulkSelecting_ holds back that
 * update during bulk operations. On accept, single mode remembers the current row's Rec_No in
 * selectedRecord_, while multi mode replaces the session's rows in tblRecordList with the selected
 * Rec_No values in one transaction.
 */
#include "plan/windows/dlg_record_select.h"
#include "admin/windows/frm_options.h"
#include "db/controls_off.h"
#include "db/field.h"
#include "db/transaction.h"
#include "shell/data_module.h"
#include "ui_dlg_record_select.h"
#include "widgets/db_grid.h"
#include "widgets/run_guarded.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <algorithm>

namespace quenda {

namespace {

// The key column: hidden in the grid, and the value handed back or written to the record list.
constexpr char kKeyColumn[] = "Rec_No";
constexpr char kValueColumn[] = "Value";
constexpr char kValueFormat[] = "#######0.000";

QPointer<TdlgRecordSelect> &openSelector() {
  static QPointer<TdlgRecordSelect> selector;
  return selector;
}

} // namespace

TdlgRecordSelect::TdlgRecordSelect(TdmOps &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TdlgRecordSelect>()), query_(dm.adcPlant),
      source_(&query_) {
  ui_->setupUi(this);
  // Defaults that callers may change before showing; prepareRows copies them into the editors.
  reportDate_ = QDate::currentDate();
  selectCount_ = dm_.Options().plotLastN;

  // Chosen rows read red with white text, focused or not.
  QPalette look = ui_->grdRecordSelect->palette();
  // Both colour groups are set, so the chosen rows keep their colours when the grid loses focus.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    look.setColor(group, QPalette::Highlight, QColor(0xFF, 0x00, 0x00));
    look.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  ui_->grdRecordSelect->setPalette(look);
  ui_->grdRecordSelect->horizontalHeader()->setSectionsMovable(false);
  ui_->grdRecordSelect->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

  // Fires on every change; bulk operations update the OK button once, after they finish.
  connect(ui_->grdRecordSelect->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!bulkSelecting_) updateOkEnabling();
  });
  connect(ui_->btnSelectAll, &QPushButton::clicked, this, &TdlgRecordSelect::selectAllRows);
  connect(ui_->btnClearSelection, &QPushButton::clicked, this, &TdlgRecordSelect::clearSelectedRows);
  connect(ui_->btnSelectLast, &QPushButton::clicked, this,
          [this] { selectLast(ui_->edtSelectCount->value()); });
  connect(ui_->btnSelectLast50, &QPushButton::clicked, this, [this] { selectLast(kLastFifty); });
  connect(ui_->btnPlotOptions, &QPushButton::clicked, this, [this] {
    // RunGuarded keeps a failure in the options window from escaping the slot.
    RunGuarded([this] { TfrmOptions::ShowOptions(dm_, TfrmOptions::PlotPage, itPOMod, this); });
  });
  connect(ui_->btnOK, &QPushButton::clicked, this, &TdlgRecordSelect::accept);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &TdlgRecordSelect::reject);

  // Defaults: the optional panels hidden and multi-select on.
  setShowTestSelect(false);
  setShowPlotOptions(false);
  setShowReportDate(false);
  setSingleSelect(false);
  openSelector() = this;
}

TdlgRecordSelect::~TdlgRecordSelect() {
  // The grid is unbound before the query it reads closes.
  ui_->grdRecordSelect->setDataSource(nullptr);
  query_.close();
  if (openSelector() == this) openSelector() = nullptr;
}

TdlgRecordSelect *TdlgRecordSelect::openInstance() { return openSelector(); }

// Single mode keeps OK enabled, turns off automatic selection of the last rows, and hides the plot
// panels along with the multi-select panels.
void TdlgRecordSelect::setSingleSelect(bool single) {
  singleSelect_ = single;
  ui_->pnlMultiSelect->setVisible(!single);
  ui_->pnlMultiSelectInstructions->setVisible(!single);
  ui_->grdRecordSelect->setMultiSelect(!single);
  if (single) {
    ui_->btnOK->setEnabled(true);
    autoSelectLastN_ = false;
    setShowTestSelect(false);
    setShowPlotOptions(false);
    ui_->btnCancel->setText("Cancel");
  }
}

// isHidden answers from the explicit setting even before the dialog is shown, whereas isVisible
// would be false until then.
bool TdlgRecordSelect::ShowTestSelect() const { return !ui_->pnlPlotSelect->isHidden(); }
void TdlgRecordSelect::setShowTestSelect(bool show) { ui_->pnlPlotSelect->setVisible(show); }
bool TdlgRecordSelect::ShowPlotOptions() const { return !ui_->pnlPlotOptions->isHidden(); }
void TdlgRecordSelect::setShowPlotOptions(bool show) { ui_->pnlPlotOptions->setVisible(show); }
bool TdlgRecordSelect::ShowReportDate() const { return !ui_->pnlReportDate->isHidden(); }
void TdlgRecordSelect::setShowReportDate(bool show) { ui_->pnlReportDate->setVisible(show); }
QString TdlgRecordSelect::OKButtonCaption() const { return ui_->btnOK->text(); }
void TdlgRecordSelect::setOKButtonCaption(const QString &caption) { ui_->btnOK->setText(caption); }

void TdlgRecordSelect::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // On failure the reject is queued, so the dialog closes after the show has completed rather than
  // inside this handler.
  if (!RunGuarded([this] { prepareRows(); })) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TdlgRecordSelect::prepareRows() {
  // A second showing does not reload the rows.
  if (prepared_) return;
  prepared_ = true;
  setWindowTitle(selectCaption_);
  ui_->edtReportDate->setDate(reportDate_);
  ui_->edtSelectCount->setValue(selectCount_);

  query_.prepare();
  query_.open();
  // Either column may be absent from the query, in which case it is left as it is.
  if (db::Field *key = query_.findField(kKeyColumn)) key->setVisible(false);
  if (db::Field *value = query_.findField(kValueColumn)) value->setDisplayFormat(kValueFormat);
  // Bound only now, so the grid's columns follow the hidden key and the value format.
  ui_->grdRecordSelect->setDataSource(&source_);
  // A column is never narrower than its title.
  widgets::DbGrid *grid = ui_->grdRecordSelect;
  // For example, a column 30 pixels wide under a title whose hint is 55 becomes 55.
  for (int i = 0; i < grid->model()->columnCount(); ++i)
    grid->setColumnWidth(i, std::max(grid->columnWidth(i), grid->horizontalHeader()->sectionSizeHint(i)));
  fitWidth();

  if (autoSelectLastN_ && ShowTestSelect()) selectLast(selectCount_);
  // In single mode the previously chosen record is made current again; when it is no longer in the
  // list, the first row is.
  if (singleSelect_ && !selectedRecord_.isEmpty() && !query_.isEmpty() &&
      !query_.locate(kKeyColumn, selectedRecord_))
    query_.first();
}

void TdlgRecordSelect::fitWidth() {
  const widgets::DbGrid *grid = ui_->grdRecordSelect;
  int columns = 0;
  for (int i = 0; i < grid->model()->columnCount(); ++i)
    if (!grid->isColumnHidden(i)) columns += grid->columnWidth(i);
  layout()->activate();
  // The wanted width is the button panel's hint, plus the grid frame on both sides, plus 40, plus
  // the visible columns, and never less than kMinimumWidth. Activating the layout first keeps the
  // button panel's hint current.
  const int wanted = ui_->pnlButtons->sizeHint().width() + 2 * grid->frameWidth() + 40 + columns;
  resize(std::max(kMinimumWidth, wanted), height());
}

void TdlgRecordSelect::selectAllRows() {
  bulkSelecting_ = true;
  ui_->grdRecordSelect->selectAll();
  bulkSelecting_ = false;
  updateOkEnabling();
}

void TdlgRecordSelect::clearSelectedRows() {
  bulkSelecting_ = true;
  ui_->grdRecordSelect->clearSelection();
  bulkSelecting_ = false;
  updateOkEnabling();
}

// Selects the first rows in the query's order and makes the first row current. For example, a
// count of 50 over 12 rows selects rows 0 to 11. A count of 0 selects nothing, which leaves OK
// disabled in multi mode.
void TdlgRecordSelect::selectLast(int count) {
  widgets::DbGrid *grid = ui_->grdRecordSelect;
  bulkSelecting_ = true;
  grid->clearSelection();
  const int rows = std::min(count, grid->model()->rowCount());
  if (query_.isActive() && !query_.isEmpty()) query_.first();
  if (rows > 0) {
    const QItemSelection range(grid->model()->index(0, 0),
                               grid->model()->index(rows - 1, grid->model()->columnCount() - 1));
    grid->selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  bulkSelecting_ = false;
  updateOkEnabling();
}

QList<int> TdlgRecordSelect::selectedRows() const {
  QList<int> rows;
  // Sorted, so rows are written in grid order whatever order they were clicked in.
  for (const QModelIndex &index : ui_->grdRecordSelect->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TdlgRecordSelect::updateOkEnabling() {
  // Single mode keeps OK enabled permanently.
  if (singleSelect_) return;
  ui_->btnOK->setEnabled(ui_->grdRecordSelect->selectionModel()->hasSelection());
}

QString TdlgRecordSelect::recNoAt(int row) const {
  widgets::DatasetModel *model = ui_->grdRecordSelect->datasetModel();
  const QVector<QVariant> *values = model->rowValues(row);
  const int column = model->fieldIndex(kKeyColumn);
  // Empty when the row is not loaded or the model has no Rec_No column.
  if (!values || column < 0 || column >= values->size()) return {};
  return values->at(column).toString().trimmed();
}

void TdlgRecordSelect::accept() {
  // If anything fails, RunGuarded returns false and the dialog stays open.
  const bool done = RunGuarded([this] {
    reportDate_ = ui_->edtReportDate->date();
    if (singleSelect_) {
      const db::Field *key = query_.isActive() ? query_.findField(kKeyColumn) : nullptr;
      // Empty when the query is closed, has no rows or lacks the key column.
      selectedRecord_ = key && !query_.isEmpty() ? key->asString().trimmed() : QString();
    } else {
      handOverSelection();
    }
  });
  if (done) QDialog::accept();
}

void TdlgRecordSelect::handOverSelection() {
  db::Table &list = dm_.tblRecordList;
  if (!list.isActive()) list.open();
  // The session's old list goes and the new one comes in one step: a failure leaves the
  // previous list as it was.
  db::Transaction transaction(list.connection());
  dm_.ClearSessionRows(list);
  // Keys are read from the grid's model by row, not by moving the query, while the query's
  // controls are switched off.
  const db::ControlsOff quiet{&query_};
  for (int row : selectedRows()) {
    list.append();
    list.fieldByName(kKeyColumn).setValue(recNoAt(row));
    list.post();
  }
  transaction.commit();
  // Refreshed after the commit, so the list shows the rows just written.
  list.refresh();
}

} // namespace quenda
