/*
 * Connects one control to one field of a data source. setDataSource moves the connections,
 * forwarding the source's data, state and pre-post signals, then fires stateChanged and
 * dataChanged so the control shows the new state at once. field() looks the field up by name on
 * each call, so it is null while the source is disabled or its dataset is closed. canModify
 * combines the control's and field's read-only flags with the dataset and auto-edit. edit,
 * startEdit and setValue start an edit through startRecordEdit before a value is written.
 */
#include "widgets/field_link.h"
#include "base/prompts.h"
#include "db/data_source.h"
#include "db/dataset.h"
#include "db/db_error.h"
#include "widgets/change_watch.h"
#include "widgets/record_edit.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

db::Dataset *shownDataset(const db::DataSource *source) {
  // A disabled source hides its dataset from every control that looks it up through this function.
  return source && source->isEnabled() ? source->dataset() : nullptr;
}

FieldLink::FieldLink(QObject *parent) : QObject(parent) {}

void FieldLink::setDataSource(db::DataSource *source) {
  if (source_)
    disconnect(source_, nullptr, this, nullptr);
  // What the control shows follows other workstations' commits while nobody edits it.
  watchSource(this, source_, source);
  source_ = source;
  if (source_) {
    connect(source_, &db::DataSource::dataChanged, this, &FieldLink::dataChanged);
    connect(source_, &db::DataSource::fieldChanged, this, &FieldLink::onFieldChanged);
    connect(source_, &db::DataSource::stateChanged, this, &FieldLink::stateChanged);
    connect(source_, &db::DataSource::updateData, this, &FieldLink::updateData);
  }
  emit stateChanged();
  emit dataChanged();
}

void FieldLink::setFieldName(const QString &name) {
  fieldName_ = name;
  emit stateChanged();
  emit dataChanged();
}

void FieldLink::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  emit stateChanged();
}

db::Dataset *FieldLink::dataset() const { return shownDataset(source_); }

db::Field *FieldLink::field() const {
  db::Dataset *ds = dataset();
  if (!ds || !ds->isActive() || fieldName_.isEmpty())
    return nullptr;
  return ds->findField(fieldName_);
}

bool FieldLink::isEditing() const {
  db::Dataset *ds = dataset();
  return ds && ds->isEditing();
}

bool FieldLink::canModify() const {
  db::Field *f = field();
  if (readOnly_ || !f || f->isReadOnly() || f->isCalculated() || !dataset()->canModify())
    return false;
  // Outside an edit, the field counts as writable only when the source would start an edit itself.
  return isEditing() || source_->autoEdit();
}

bool FieldLink::edit() {
  return source_ && startRecordEdit(*source_);
}

bool FieldLink::startEdit() {
  // Succeeds at once if already editing. Otherwise RunGuarded catches and shows errors from
  // edit(), and the state is checked again, since the return value of edit() is not used here.
  return isEditing() || (RunGuarded([this] { edit(); }) && isEditing());
}

void FieldLink::setValue(const QVariant &value) {
  db::Field *f = field();
  // Nothing is written without a field, or when no edit could be started.
  if (!f || !edit())
    return;
  f->setValue(value);
}

void FieldLink::onFieldChanged(db::Field *changed) {
  // A null field, or a name that matches case-insensitively, makes the control show the field
  // again; changes to other fields are ignored.
  if (!changed || changed->name().compare(fieldName_, Qt::CaseInsensitive) == 0)
    emit dataChanged();
}

} // namespace quenda::widgets
