#pragma once
#include "db/data_source.h"
#include "db/dataset.h"
#include "widgets/code_list.h"
#include "widgets/grid_column.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace quenda::widgets {

// The rows of a data source's dataset as a table model. Rows are read in blocks only when a
// view asks for them (through the dataset's peek, which neither moves the current record nor
// fires events), so a grid over a large table reads no more than it shows. The record being
// edited or inserted shows its live values; an inserted record appears at the place where it
// was inserted.
//
// The source's change watch reads the rows again when another workstation changed the data.
// A read that fails (another workstation holds the database) leaves the rows as last shown;
// the next paint tries again.
class DatasetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int kBlockRows = 64;

  explicit DatasetModel(QObject *parent = nullptr);

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return source_; }
  db::Dataset *dataset() const;

  // The columns; without any, every visible field shows.
  void setColumns(const QVector<GridColumn> &columns);
  const QVector<GridColumn> &columns() const { return columns_; }
  QString columnField(int column) const;

  void setEditable(bool editable) { editable_ = editable; }
  bool isEditable() const { return editable_; }
  void setCellColorCallback(CellColorCallback callback) { colorCallback_ = std::move(callback); }

  // The row of the dataset's current record; -1 when there is none.
  int currentRow() const { return currentRow_; }
  // The bookmark of a row (read if needed); invalid for the inserted record.
  db::Bookmark bookmarkAt(int row);
  // Field values of a row in field order.
  const QVector<QVariant> *rowValues(int row);
  int fieldIndex(const QString &name) const { return fieldIndex_.value(name.toUpper(), -1); }

  // How many rows were read from the dataset so far (for tests of on-demand reading).
  int rowsRead() const { return rowsRead_; }

  // Reads the rows again when the data changed since they were read (the source's change
  // watch does it every second).
  void checkForChanges();

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
  // The current record moved to another row (or the rows were rebuilt).
  void currentRowChanged(int row);

private:
  struct CachedRow {
    db::Bookmark bookmark;
    QVector<QVariant> values;
    QStringList texts;
  };

  void rebuild();          // everything may have changed: count, rows, columns
  void onDataChanged();
  void onStateChanged();
  void onFieldChanged(db::Field *field);
  void updateCurrent();
  void refreshRow(int row);
  const CachedRow *cached(int row) const;
  bool isLiveRow(int row) const;
  QString cellText(int row, int column) const;
  QVariant cellValue(int row, int column) const;
  bool cellChecked(int row, int column) const;
  db::Field *columnFieldPtr(int column) const;
  // The dataset's row count, or `otherwise` when it cannot be read now.
  int countRows(db::Dataset &ds, int otherwise) const;
  // The dataset's 1-based position, or the one shown when it cannot be read now.
  int currentRecNo(db::Dataset &ds) const;

  QPointer<db::DataSource> source_;
  QVector<GridColumn> columns_;
  QVector<GridColumn> effective_;  // columns_ or one per visible field
  QVector<CodeList> codes_;
  // Per column, the column's field position in the rows' values (-1 when there is none),
  // looked up once instead of on every paint of every cell.
  QVector<int> columnIndex_;
  QHash<QString, int> fieldIndex_;  // upper-cased field name -> index in field order
  bool editable_ = false;
  CellColorCallback colorCallback_;

  int count_ = 0;          // stored rows in the view
  int insertedRow_ = -1;   // row of a record being inserted, else -1
  int currentRow_ = -1;
  db::DatasetState lastState_ = db::DatasetState::Inactive;
  QPointer<db::Dataset> lastDataset_;  // the dataset the rows were built for
  mutable QHash<int, CachedRow> cache_;  // by stored row position (0-based)
  // Rows as shown before the data changed: shown while they cannot be read again.
  mutable QHash<int, CachedRow> lastShown_;
  mutable int rowsRead_ = 0;
};

} // namespace quenda::widgets
