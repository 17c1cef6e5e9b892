/*
 * Puts a QTableView over a DatasetModel and ties its current row to the dataset's record in both
 * directions. Dataset moves reach the view through followDataset, which sets following_ so that
 * currentChanged does not send the move back. User moves reach the dataset through currentChanged,
 * which posts pending edits first. edit() starts the record edit before any cell editor opens.
 * GridDelegate supplies lists for code columns and length-limited line editors for the rest.
 */
#include "widgets/db_grid.h"
#include "db/data_source.h"
#include "widgets/db_edit.h"
#include "widgets/field_link.h"
#include "widgets/field_look.h"
#include "widgets/paste_guard.h"
#include "widgets/record_edit.h"
#include "widgets/run_guarded.h"
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace quenda::widgets {

namespace {

// Cells of code columns are edited with a list of their display texts.
class GridDelegate : public QStyledItemDelegate {
public:
  GridDelegate(DatasetModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    // A column with no code items gets the default editor. value() gives an empty column for an
    // index out of range.
    const QStringList items = model_->columns().value(index.column()).codeItems;
    if (items.isEmpty()) {
      QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
      // A cell takes no more than its field holds, like every other entry.
      if (auto *line = qobject_cast<QLineEdit *>(editor); line && model_->dataset()) {
        // The length comes from the column's field: a 10-character field caps the cell at 10,
        // while fields that are not text get 32767.
        line->setMaxLength(EntryMaxLength(model_->dataset()->findField(model_->columnField(index.column()))));
        GuardPastes(*line);
      }
      return editor;
    }
    auto *combo = new QComboBox(parent);
    combo->addItems(CodeList(items).displays());
    return combo;
  }
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    // The cell's edit-role text is matched against the display texts. A text not in the list
    // leaves no item selected, because findText gives -1.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
      combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<QComboBox *>(editor))
      model->setData(index, combo->currentText(), Qt::EditRole);
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  DatasetModel *model_;
};

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), model_(new DatasetModel(this)) {
  setModel(model_);
  setItemDelegate(new GridDelegate(model_, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid stays read-only until setGridReadOnly(false) turns on the edit triggers.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the window's next control, as everywhere else; arrows move within.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // Fixed row heights: the view then never asks rows it does not show for their size.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(model_, &DatasetModel::currentRowChanged, this, &DbGrid::followDataset);
  // After a reset or inserted rows, the view's current index may no longer match, so the highlight
  // is put on the dataset's record again.
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { followDataset(model_->currentRow()); });
  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this] { followDataset(model_->currentRow()); });
  applyFieldLook(this, FieldLook::Browsing);
}

void DbGrid::setDataSource(db::DataSource *source) {
  model_->setDataSource(source);
  followDataset(model_->currentRow());
}

void DbGrid::setColumns(const QVector<GridColumn> &columns) {
  model_->setColumns(columns);
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].width > 0)
      setColumnWidth(i, columns[i].width);
}

void DbGrid::setGridReadOnly(bool readOnly) {
  model_->setEditable(!readOnly);
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
}

void DbGrid::setMultiSelect(bool multi) {
  multiSelect_ = multi;
  setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
}

void DbGrid::setCellColorCallback(CellColorCallback callback) {
  model_->setCellColorCallback(std::move(callback));
  viewport()->update();
}

QList<db::Bookmark> DbGrid::selectedBookmarks() {
  QList<int> rows;
  if (multiSelect_)
    for (const QModelIndex &index : selectionModel()->selectedRows())
      rows << index.row();
  if (rows.isEmpty() && model_->currentRow() >= 0)
    rows << model_->currentRow();
  // Sorted so the bookmarks come back in row order, whatever order the rows were clicked in.
  std::sort(rows.begin(), rows.end());
  QList<db::Bookmark> bookmarks;
  for (int row : rows) {
    const db::Bookmark bookmark = model_->bookmarkAt(row);
    if (bookmark.isValid())
      bookmarks << bookmark;
  }
  return bookmarks;
}

void DbGrid::followDataset(int row) {
  // Ignores rows the model does not have, such as -1 when there is no current record.
  if (row < 0 || row >= model_->rowCount())
    return;
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() == row)
    return;
  following_ = true;
  // Keeps the column the user was in, so moving records does not jump back to the first column.
  const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
  // In multi-select mode the user's selection stays; only the highlight moves.
  selectionModel()->setCurrentIndex(target, multiSelect_ ? QItemSelectionModel::NoUpdate
                                                         : QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
  scrollTo(target);
  // Cleared straight after, so only the currentChanged calls made during this move are ignored.
  following_ = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || !current.isValid())
    return;
  const int from = model_->currentRow();
  // With no dataset record, or when the view's row already is the record, there is nothing to
  // move.
  if (from < 0 || current.row() == from)
    return;
  db::Dataset *ds = model_->dataset();
  if (!ds)
    return;
  const int target = current.row();
  const bool moved = RunGuarded([&] {
    // Leaving a row posts its changes. If the post fails, the lambda stops before moveBy, so the
    // dataset stays on its record.
    if (ds->isEditing())
      ds->post();
    // The post may have moved the record (a new key); go by the rows as they are now.
    const int now = model_->currentRow();
    if (now >= 0 && target != now)
      ds->moveBy(target - now);
  });
  // When the move failed or landed elsewhere, the highlight goes back to the dataset's actual
  // record. For example, clicking row 7 from row 3 whose post fails leaves the highlight on row 3.
  if (!moved)
    followDataset(model_->currentRow());
  else if (model_->currentRow() != current.row())
    followDataset(model_->currentRow());
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
  // Only user edit starts go through the record check; other triggers reach QTableView unchanged.
  const bool starts = trigger & (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
  if (starts && index.isValid() && (model_->flags(index) & Qt::ItemIsEditable)) {
    db::DataSource *source = model_->dataSource();
    // Cells of other rows are not edited, so the user must move to the row first.
    if (index.row() != model_->currentRow() || !source)
      return false;
    // Editing the record starts with the first keystroke, before the cell editor opens, so
    // the editor gets the freshly read value.
    if (!RunGuarded([source] { startRecordEdit(*source); }) || !model_->dataset()->isEditing())
      return false;
  }
  return QTableView::edit(index, trigger, event);
}

void DbGrid::keyPressEvent(QKeyEvent *event) {
  db::Dataset *ds = model_->dataset();
  // Escape while a cell editor is open is not handled here; only outside one does it cancel the
  // record.
  if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && ds &&
      ds->isEditing()) {
    // Accepted even when the check says no, so Escape does not travel on to the window.
    event->accept();
    // The window may ask first, as its navigator's Cancel does.
    if (cancelCheck_ && !cancelCheck_()) return;
    RunGuarded([ds] { ds->cancel(); });
    return;
  }
  QTableView::keyPressEvent(event);
}

} // namespace quenda::widgets
