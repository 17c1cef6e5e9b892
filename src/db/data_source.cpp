/*
 * Relays one dataset's signals to the controls bound to this source, but only while enabled.
 * setDataset swaps the connections from the old dataset to the new one, then announces state and
 * data so the controls read again. When the dataset is destroyed, the source announces once more,
 * so controls re-read state(), which checks dataset_ again.
 */
#include "db/data_source.h"

namespace quenda::db {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent) {
  setDataset(dataset);
}

void DataSource::setDataset(Dataset *dataset) {
  if (dataset_ == dataset) return;
  // Cuts every connection from the old dataset to this source, so that dataset can no longer reach
  // these controls.
  if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
  dataset_ = dataset;
  if (dataset_) {
    connect(dataset_, &Dataset::stateChanged, this, [this] { forward(&DataSource::stateChanged); });
    connect(dataset_, &Dataset::dataChanged, this, [this] { forward(&DataSource::dataChanged); });
    connect(dataset_, &Dataset::updateRecordRequested, this, [this] { forward(&DataSource::updateData); });
    connect(dataset_, &Dataset::fieldChanged, this, [this](Field *field) {
      if (enabled_) emit fieldChanged(field);
    });
    connect(dataset_, &QObject::destroyed, this, [this] { announce(); });
  }
  announce();
}

void DataSource::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling also tells the controls: they show an inactive source.
  emit stateChanged();
  emit dataChanged();
}

DatasetState DataSource::state() const {
  return enabled_ && dataset_ ? dataset_->state() : DatasetState::Inactive;
}

bool DataSource::edit() {
  if (!enabled_ || !dataset_ || !dataset_->isActive()) return false;
  // Only Browse switches to Edit. A dataset already inserting or editing is left alone and still
  // counts as editing.
  if (autoEdit_ && dataset_->state() == DatasetState::Browse) dataset_->edit();
  return dataset_->isEditing();
}

void DataSource::forward(void (DataSource::*signal)()) {
  if (enabled_) emit(this->*signal)();
}

void DataSource::announce() {
  if (!enabled_) return;
  emit stateChanged();
  emit dataChanged();
}

} // namespace quenda::db
