#pragma once
#include "db/dataset.h"
#include <QObject>
#include <QPointer>

namespace quenda::db {

// The link between one dataset and the controls (and detail tables) that show it. It passes
// the dataset's notifications on while enabled, and lets a control that is about to change
// a value put the dataset into edit state when AutoEdit allows it.
class DataSource : public QObject {
  Q_OBJECT
public:
  explicit DataSource(QObject *parent = nullptr);
  explicit DataSource(Dataset *dataset, QObject *parent = nullptr);

  void setDataset(Dataset *dataset);
  Dataset *dataset() const { return dataset_; }

  // While disabled nothing is passed on and the state reads as inactive; enabling again
  // announces state and record so that controls catch up.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  bool autoEdit() const { return autoEdit_; }

  // The dataset's state; inactive without a dataset or while disabled.
  DatasetState state() const;
  // For a control about to change a value: when browsing and AutoEdit is on, puts the dataset
  // into edit state. Returns whether the dataset is now editing or inserting.
  bool edit();

  // A number for the program's own bookkeeping (e.g. an idle counter).
  int tag = 0;

signals:
  void stateChanged();
  void dataChanged();
  void fieldChanged(quenda::db::Field *field);
  // Controls write pending input into their fields now (a post is about to happen).
  void updateData();

private:
  void forward(void (DataSource::*signal)());
  void announce();

  QPointer<Dataset> dataset_;
  bool enabled_ = true;
  bool autoEdit_ = true;
};

} // namespace quenda::db
