/*
 * Presents a data source's dataset as a table whose rows are fetched lazily, in blocks of
 * kBlockRows through peekRows, and cached by stored row position. The source's stateChanged,
 * dataChanged and fieldChanged signals drive three paths. rebuild resets columns, counts and
 * caches. onStateChanged adds or removes the placeholder row of an insert. onDataChanged empties
 * the cache and keeps its rows in lastShown_ to show when a later read fails. The record being
 * edited or inserted is read live from the dataset's fields, and setData writes only through the
 * current record.
 */
#include "widgets/dataset_model.h"
#include "base/status.h"
#include "db/data_source.h"
#include "db/field.h"
#include "widgets/change_watch.h"
#include "widgets/check_values.h"
#include "widgets/field_link.h"
#include "widgets/record_edit.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::checkForChanges() {
  if (source_)
    ChangeWatch::of(*source_).check();  // tells the source's controls, this model among them
}

// When the position cannot be read, the row already current is returned as a 1-based number.
int DatasetModel::currentRecNo(db::Dataset &ds) const {
  try {
    return ds.recNo();
  } catch (const std::exception &) {
    return currentRow_ + 1;
  }
}

int DatasetModel::countRows(db::Dataset &ds, int otherwise) const {
  try {
    return ds.recordCount();
  } catch (const std::exception &) {
    return otherwise;  // painting goes on with what is known; the next check reads again
  }
}

db::Dataset *DatasetModel::dataset() const {
  return shownDataset(source_);
}

// The old connections are dropped first, so a replaced source no longer drives this model; the
// change watch then moves from the old source to the new one.
void DatasetModel::setDataSource(db::DataSource *source) {
  if (source_)
    disconnect(source_, nullptr, this, nullptr);
  watchSource(this, source_, source);
  source_ = source;
  if (source_) {
    connect(source_, &db::DataSource::stateChanged, this, &DatasetModel::onStateChanged);
    connect(source_, &db::DataSource::dataChanged, this, &DatasetModel::onDataChanged);
    connect(source_, &db::DataSource::fieldChanged, this, &DatasetModel::onFieldChanged);
  }
  rebuild();
}

void DatasetModel::setColumns(const QVector<GridColumn> &columns) {
  columns_ = columns;
  rebuild();
}

QString DatasetModel::columnField(int column) const {
  return column >= 0 && column < effective_.size() ? effective_[column].fieldName : QString();
}

void DatasetModel::rebuild() {
  beginResetModel();
  cache_.clear();
  lastShown_.clear();
  fieldIndex_.clear();
  effective_ = columns_;
  const int oldCount = count_;
  count_ = 0;
  insertedRow_ = -1;
  db::Dataset *ds = dataset();
  lastState_ = ds ? ds->state() : db::DatasetState::Inactive;
  const bool sameDataset = ds == lastDataset_;
  lastDataset_ = ds;
  if (ds && ds->isActive()) {
    // Field positions are keyed by upper-cased name, so column field names match in any case.
    for (int i = 0; i < ds->fieldCount(); ++i)
      fieldIndex_.insert(ds->field(i).name().toUpper(), i);
    // With no configured columns, there is one column per visible field, in field order.
    if (effective_.isEmpty()) {
      for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).isVisible()) {
          GridColumn column;
          column.fieldName = ds->field(i).name();
          effective_.push_back(column);
        }
    }
    // When the count cannot be read, the previous count is kept only for the same dataset; a
    // different dataset starts with no rows.
    count_ = countRows(*ds, sameDataset ? oldCount : 0);
    // A dataset already inserting at rebuild gets its placeholder at its own position, clamped to
    // 0..count_; for example, recNo 1 gives row 0.
    if (ds->state() == db::DatasetState::Insert)
      insertedRow_ = qBound(0, currentRecNo(*ds) - 1, count_);
  }
  codes_.clear();
  columnIndex_.clear();
  for (const GridColumn &column : effective_) {
    codes_.push_back(CodeList(column.codeItems));
    // A column whose field is unknown maps to -1, and its cells stay empty.
    columnIndex_.push_back(fieldIndex_.value(column.fieldName.trimmed().toUpper(), -1));
  }
  endResetModel();
  // This runs after the reset, so views learn the current row among the rebuilt rows.
  updateCurrent();
}

void DatasetModel::onStateChanged() {
  db::Dataset *ds = dataset();
  const db::DatasetState state = ds ? ds->state() : db::DatasetState::Inactive;
  const db::DatasetState previous = lastState_;
  lastState_ = state;
  // Entering or leaving Inactive, or a different dataset, invalidates everything, so the model is
  // rebuilt instead of patched.
  if (state == db::DatasetState::Inactive || previous == db::DatasetState::Inactive ||
      ds != lastDataset_) {
    rebuild();
    return;
  }
  if (state == db::DatasetState::Insert && insertedRow_ < 0) {
    // The new record goes before the one that was current (at the top of an empty grid).
    const int row = qBound(0, currentRow_ < 0 ? 0 : currentRow_, count_);
    beginInsertRows({}, row, row);
    insertedRow_ = row;
    endInsertRows();
    updateCurrent();
    return;
  }
  if (state == db::DatasetState::Browse && insertedRow_ >= 0) {
    // The fallback of count_ + 1 treats an unreadable count as a posted insert, so the row is not
    // removed here.
    const int newCount = countRows(*ds, count_ + 1);
    if (newCount == count_) {  // cancelled: the inserted row goes away
      beginRemoveRows({}, insertedRow_, insertedRow_);
      insertedRow_ = -1;
      endRemoveRows();
    } else {
      // Posted: the row now counts as stored, and onDataChanged below sees a new count and resets
      // the rows.
      insertedRow_ = -1;
    }
  }
  // Any other change of state, such as Edit back to Browse, reads the rows again.
  onDataChanged();
}

void DatasetModel::onDataChanged() {
  db::Dataset *ds = dataset();
  if (!ds || !ds->isActive() || ds != lastDataset_) {
    rebuild();
    return;
  }
  // While editing, the cache is kept, since only the edited row changes and it shows live field
  // values.
  if (ds->isEditing()) {
    // Other rows did not change; only the record being edited shows new values.
    updateCurrent();
    refreshRow(currentRow_);
    return;
  }
  const int newCount = countRows(*ds, count_);
  // The rows are copied before the cache is cleared, so a later failed read can still show them.
  for (auto it = cache_.cbegin(); it != cache_.cend(); ++it)
    lastShown_.insert(it.key(), it.value());
  cache_.clear();
  // A changed count, or an insert row still present, needs a full reset; otherwise every cell is
  // marked changed and read again on demand.
  if (newCount != count_ || insertedRow_ >= 0) {
    beginResetModel();
    count_ = newCount;
    insertedRow_ = -1;
    endResetModel();
  } else if (count_ > 0 && !effective_.isEmpty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  updateCurrent();
}

// A field edit affects only the current row.
void DatasetModel::onFieldChanged(db::Field *) { refreshRow(currentRow_); }

void DatasetModel::refreshRow(int row) {
  if (row >= 0 && row < rowCount() && !effective_.isEmpty())
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::updateCurrent() {
  db::Dataset *ds = dataset();
  int row = -1;
  if (ds && ds->isActive()) {
    // The insert placeholder takes precedence over recNo, because the dataset's position then
    // names no stored row.
    if (insertedRow_ >= 0)
      row = insertedRow_;
    else if (!ds->isEmpty())
      row = currentRecNo(*ds) - 1;
  }
  // Emits only when the row really moved.
  if (row != currentRow_) {
    currentRow_ = row;
    emit currentRowChanged(row);
  }
}

bool DatasetModel::isLiveRow(int row) const {
  db::Dataset *ds = dataset();
  // Live means the dataset is in an editing state and the row is the current one.
  return ds && ds->isEditing() && row == currentRow_;
}

const DatasetModel::CachedRow *DatasetModel::cached(int row) const {
  // View rows after the insert placeholder map one lower onto stored rows, and the placeholder
  // itself has none; with the placeholder at 2, view row 5 reads stored row 4.
  if (insertedRow_ >= 0) {
    if (row == insertedRow_)
      return nullptr;
    if (row > insertedRow_)
      --row;
  }
  if (row < 0 || row >= count_)
    return nullptr;
  auto it = cache_.constFind(row);
  if (it != cache_.constEnd())
    return &it.value();
  db::Dataset *ds = dataset();
  if (!ds || !ds->isActive())
    return nullptr;
  // The block starts at a multiple of kBlockRows: row 70 reads rows 64..127.
  const int from = row - row % kBlockRows;
  QVector<db::PeekedRow> rows;
  try {
    rows = ds->peekRows(from, kBlockRows);
  } catch (const std::exception &) {
    // Another workstation holds the database: show what was shown, read on the next paint.
    it = lastShown_.constFind(row);
    return it == lastShown_.constEnd() ? nullptr : &it.value();
  }
  // Counts rows actually fetched, not lookups served from the cache.
  rowsRead_ += int(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    cache_.insert(from + i, CachedRow{rows[i].bookmark, rows[i].values, rows[i].texts});
    // A fresh read replaces any fallback copy of the same row.
    lastShown_.remove(from + i);
  }
  it = cache_.constFind(row);
  // The row is still missing when the block came back shorter than it.
  return it == cache_.constEnd() ? nullptr : &it.value();
}

const QVector<QVariant> *DatasetModel::rowValues(int row) {
  const CachedRow *r = cached(row);
  return r ? &r->values : nullptr;
}

db::Bookmark DatasetModel::bookmarkAt(int row) {
  const CachedRow *r = cached(row);
  return r ? r->bookmark : db::Bookmark{};
}

db::Field *DatasetModel::columnFieldPtr(int column) const {
  db::Dataset *ds = dataset();
  // value(column, -1) gives -1 for a column beyond the index list, so no field is returned.
  const int i = columnIndex_.value(column, -1);
  return ds && ds->isActive() && i >= 0 && i < ds->fieldCount() ? &ds->field(i) : nullptr;
}

QVariant DatasetModel::cellValue(int row, int column) const {
  // The live row reads the field itself; other rows read the cached block.
  if (isLiveRow(row)) {
    db::Field *f = columnFieldPtr(column);
    return f ? f->value() : QVariant();
  }
  const CachedRow *r = cached(row);
  const int i = columnIndex_[column];
  return r && i >= 0 ? r->values.value(i) : QVariant();
}

QString DatasetModel::cellText(int row, int column) const {
  QString text;
  if (isLiveRow(row)) {
    db::Field *f = columnFieldPtr(column);
    text = f ? f->displayText() : QString();
  } else {
    const CachedRow *r = cached(row);
    const int i = columnIndex_[column];
    text = r && i >= 0 ? r->texts.value(i) : QString();
  }
  // Coded columns show the display text of the stored text, and unknown codes show as stored.
  const CodeList &codes = codes_[column];
  return codes.isEmpty() ? text : codes.displayForCode(text);
}

bool DatasetModel::cellChecked(int row, int column) const {
  const QVariant value = cellValue(row, column);
  if (value.isNull())
    return false;
  // A Bool is taken as it is; other types are matched as text against the column's checked
  // alternatives.
  if (value.typeId() == QMetaType::Bool)
    return value.toBool();
  return matchesAnyCheckValue(value.toString(), effective_[column].valueChecked);
}

int DatasetModel::rowCount(const QModelIndex &parent) const {
  // The insert placeholder adds one row beyond the stored count.
  return parent.isValid() ? 0 : count_ + (insertedRow_ >= 0 ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(effective_.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  const int row = index.row(), column = index.column();
  const GridColumn &spec = effective_[column];
  switch (role) {
  case Qt::DisplayRole:
    // Check-box columns show only their check state, with no text.
    return spec.checkBox ? QVariant() : QVariant(cellText(row, column));
  case Qt::EditRole:
    return cellText(row, column);
  case Qt::CheckStateRole:
    if (!spec.checkBox)
      return {};
    return cellChecked(row, column) ? Qt::Checked : Qt::Unchecked;
  case Qt::BackgroundRole:
  case Qt::ForegroundRole: {
    if (!colorCallback_)
      return {};
    QVector<QVariant> live;
    const QVector<QVariant> *values = nullptr;
    // Live and inserted rows take every value from the dataset's fields, so the callback sees
    // values that are still being typed.
    if (isLiveRow(row) || row == insertedRow_) {
      db::Dataset *ds = dataset();
      for (int i = 0; ds && i < ds->fieldCount(); ++i)
        live.push_back(ds->field(i).value());
      values = &live;
    } else if (const CachedRow *r = cached(row)) {
      values = &r->values;
    }
    if (!values)
      return {};
    // The callback looks fields up by name in any case, through the same upper-cased index.
    const GridRowValues rowValues(values, [this](const QString &name) {
      return fieldIndex_.value(name.toUpper(), -1);
    });
    CellColors colors;
    colorCallback_(rowValues, spec.fieldName, colors);
    if (role == Qt::BackgroundRole)
      return colors.background.isValid() ? QVariant(colors.background) : QVariant();
    if (colors.foreground.isValid())
      return colors.foreground;
    // With only a background set, the foreground comes from ContrastColor of that background.
    return colors.background.isValid() ? QVariant(ContrastColor(colors.background)) : QVariant();
  }
  default:
    return {};
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= effective_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  QString title = effective_[section].title;
  // Without a configured title, the field's display label is used, or the field name when the
  // field is unknown.
  if (title.isEmpty()) {
    db::Field *f = columnFieldPtr(section);
    title = f ? f->displayLabel() : effective_[section].fieldName;
  }
  return gridTitleText(title);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (!index.isValid() || !editable_)
    return flags;
  const GridColumn &spec = effective_[index.column()];
  db::Field *f = columnFieldPtr(index.column());
  db::Dataset *ds = dataset();
  // f is tested before canModify, and columnFieldPtr returns null without a dataset, so ds is
  // non-null when it is used.
  if (spec.readOnly || !f || f->isReadOnly() || f->isCalculated() || !ds->canModify())
    return flags;
  // Check-box columns become checkable; others become text-editable.
  return flags | (spec.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
    return false;
  // Only the current record can be written; a view must move there first.
  if (index.row() != currentRow_)
    return false;
  const int column = index.column();
  const GridColumn &spec = effective_[column];
  db::Dataset *ds = dataset();
  db::Field *f = columnFieldPtr(column);
  // True only when RunGuarded reports success and the dataset is still editing afterwards; a
  // refused startRecordEdit leaves it not editing.
  return RunGuarded([&] {
    if (!startRecordEdit(*source_))
      return;
    if (role == Qt::CheckStateRole && spec.checkBox) {
      const bool checked = value.toInt() == Qt::Checked;
      // Logical fields take a boolean; other fields store the first alternative of the checked or
      // unchecked values.
      if (f->type() == db::FieldType::Logical)
        f->setAsBoolean(checked);
      else
        f->setAsString(firstCheckValue(checked ? spec.valueChecked : spec.valueUnchecked));
    } else if (role == Qt::EditRole) {
      QString text = value.toString();
      const CodeList &codes = codes_[column];
      if (!codes.isEmpty()) {
        // Typed display text becomes its code; text that matches no item is stored as typed.
        const int item = codes.indexOfDisplay(text);
        if (item >= 0)
          text = codes.code(item);
      }
      f->setAsString(text);
    }
  }) && ds->isEditing();
}

} // namespace quenda::widgets
