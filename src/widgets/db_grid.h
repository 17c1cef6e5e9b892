#pragma once
#include "db/dataset.h"
#include "widgets/dataset_model.h"
#include <QTableView>
#include <functional>

namespace quenda::widgets {

// A grid over a data source's dataset. The highlighted row is the dataset's current record
// and follows it both ways. Read-only by default; an editable grid edits in place: the first
// keystroke in a cell starts editing the record (when the data source edits automatically),
// the cell's text goes into the field when the cell editor closes, and moving to another row
// posts the record. Escape outside a cell editor cancels the record's changes. Tab leaves the
// grid for the next control.
//
// Multi-select lets Ctrl-click add or remove rows and Shift-click extend from the last one;
// selectedBookmarks() names the chosen records.
class DbGrid : public QTableView {
  Q_OBJECT
public:
  explicit DbGrid(QWidget *parent = nullptr);

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return model_->dataSource(); }
  DatasetModel *datasetModel() const { return model_; }

  void setColumns(const QVector<GridColumn> &columns);
  void setGridReadOnly(bool readOnly);
  bool gridReadOnly() const { return !model_->isEditable(); }
  void setMultiSelect(bool multi);
  bool multiSelect() const { return multiSelect_; }
  void setCellColorCallback(CellColorCallback callback);
  // Asked before Escape cancels the record's changes; false keeps editing. Windows whose
  // navigator confirms a cancel give the grid the same question.
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

  // The chosen records: the selected rows in multi-select mode (the current one when none is
  // selected), else the current record.
  QList<db::Bookmark> selectedBookmarks();

protected:
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void followDataset(int row);

  DatasetModel *model_;
  bool multiSelect_ = false;
  bool following_ = false;  // moving the highlight to the dataset's record, not the reverse
  std::function<bool()> cancelCheck_;
};

} // namespace quenda::widgets
