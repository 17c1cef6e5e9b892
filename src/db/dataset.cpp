/*
 * A base for row sets: openCursor supplies a cursor over the rows, and navigation moves it while
 * keeping bof_ and eof_. fields_ holds the data fields first (slots 0 to dataFieldCount_-1), then
 * calculated and look-up fields, whose slots index calcValues_. An edit or insert collects values
 * in buffer_ and marks changed slots in changed_, then post hands both to the storage hooks, which
 * by default refuse as read-only. While controls are disabled, notifications are only recorded and
 * are emitted once on enabling.
 */
#include "db/dataset.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/value_codec.h"

namespace quenda::db {

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::shutdown() {
  // Destruction: no events (their handlers may already be gone), no signals.
  if (state_ == DatasetState::Inactive) return;
  // Only Edit ends with endEdit, pairing the beginEdit that edit() made; an insert never called
  // beginEdit.
  if (state_ == DatasetState::Edit) {
    try {
      endEdit(editRowId_);
    } catch (...) {
      // The lock goes with the owner anyway; nothing to report during destruction.
    }
  }
  // The cursor is dropped before the closeCursor hook runs, the same order open's failure path and
  // close() use.
  cursor_.reset();
  closeCursor();
  state_ = DatasetState::Inactive;
}

void Dataset::fire(const Event &event) {
  if (event) event(*this);
}

// Always throws, which is why the default hooks below can end without returning a value.
void Dataset::stateError(const QString &message) const {
  throw DbError(ErrorCode::DatasetStateError, message);
}

void Dataset::requireActive(const char *action) const {
  if (!isActive())
    stateError(QStringLiteral("Cannot %1: the dataset is not open").arg(QLatin1String(action)));
}

void Dataset::requireBrowse(const char *action) {
  requireActive(action);
  checkBrowseMode();
}

void Dataset::checkBrowseMode() {
  // Before any move, a pending edit is ended: controls first write their pending input, then a
  // modified record is posted and an unmodified one cancelled. An error from post stops the move.
  if (!isEditing()) return;
  emit updateRecordRequested();
  if (modified_)
    post();
  else
    cancel();
}

// ---------------------------------------------------------------- lifecycle

void Dataset::open() {
  // Opening an open dataset does nothing. If the cursor cannot be opened or its first row read,
  // the cursor and source are closed again and the error passes on, so the dataset stays inactive.
  if (isActive()) return;
  fire(beforeOpen);
  bool hasRow = false;
  try {
    cursor_ = openCursor();
    hasRow = cursor_->first();
  } catch (...) {
    cursor_.reset();
    closeCursor();
    throw;
  }
  // One slot per non-data field: 5 fields with 3 data fields give 2 slots, matching the slots
  // addCalculatedField handed out.
  calcValues_ = QVector<QVariant>(int(fields_.size()) - dataFieldCount_);
  state_ = DatasetState::Browse;
  bof_ = true;
  // With no first row both bof_ and eof_ are set, which is how an empty dataset reads.
  eof_ = !hasRow;
  calculateFields();
  notifyState();
  notifyData();
  fire(afterOpen);
  // afterScroll fires only when a row is current.
  if (hasRow) fire(afterScroll);
}

void Dataset::close() {
  if (!isActive()) return;
  fire(beforeClose);
  if (state_ == DatasetState::Edit) endEdit(editRowId_);  // a pending edit is discarded
  cursor_.reset();
  closeCursor();
  state_ = DatasetState::Inactive;
  bof_ = eof_ = true;
  buffer_.clear();
  modified_ = false;
  editRowId_ = 0;
  calcValues_.fill(QVariant());
  notifyState();
  notifyData();
  fire(afterClose);
}

void Dataset::rebuild(bool keepCurrent, const std::function<bool()> &retarget) {
  requireBrowse("change the view");
  // requireBrowse has checked the dataset is active, so cursor_ exists here.
  const Row *current = cursor_->current();
  const qint64 currentId = current ? current->id : 0;
  fire(beforeScroll);
  // The cursor is reopened unless retarget reports it re-aimed the existing one.
  if (!retarget || !retarget()) cursor_ = openCursor();
  // keepCurrent tries to stay on the same row id; if that id is not in the new view, the first row
  // becomes current with bof_ set.
  bool found = keepCurrent && currentId != 0 && cursor_->gotoId(currentId);
  if (found) {
    bof_ = eof_ = false;
  } else {
    found = cursor_->first();
    bof_ = true;
    eof_ = !found;
  }
  afterMove(true);
}

// ---------------------------------------------------------------- navigation

void Dataset::afterMove(bool moved) {
  // Recalculation and the data notification happen only on an actual move, but afterScroll fires
  // even when the cursor stayed, as with next() on the last row.
  if (moved) {
    calculateFields();
    notifyData();
  }
  fire(afterScroll);
}

void Dataset::first() {
  requireBrowse("move to the first record");
  fire(beforeScroll);
  const bool hasRow = cursor_->first();
  bof_ = true;
  eof_ = !hasRow;
  afterMove(true);
}

void Dataset::last() {
  requireBrowse("move to the last record");
  fire(beforeScroll);
  const bool hasRow = cursor_->last();
  eof_ = true;
  bof_ = !hasRow;
  afterMove(true);
}

void Dataset::next() {
  requireBrowse("move to the next record");
  // At eof_ a further next() does nothing and fires no beforeScroll; a step that finds no row sets
  // eof_ instead.
  if (eof_) return;
  fire(beforeScroll);
  const bool moved = cursor_->next();
  if (moved)
    bof_ = false;
  else
    eof_ = true;
  afterMove(moved);
}

void Dataset::prior() {
  requireBrowse("move to the prior record");
  if (bof_) return;
  fire(beforeScroll);
  const bool moved = cursor_->prior();
  if (moved)
    eof_ = false;
  else
    bof_ = true;
  afterMove(moved);
}

int Dataset::moveBy(int distance) {
  requireBrowse("move");
  // Returns how many rows were passed: moveBy(5) with only 3 rows ahead returns 3 and sets eof_;
  // moveBy(-2) returns -2 at most.
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  fire(beforeScroll);
  int moved = 0;
  if (distance > 0) {
    bof_ = false;
    while (moved < distance && cursor_->next()) ++moved;
    eof_ = moved < distance;
  } else {
    eof_ = false;
    while (moved > distance && cursor_->prior()) --moved;
    bof_ = moved > distance;
  }
  afterMove(moved != 0);
  return moved;
}

int Dataset::recordCount() {
  return cursor_ ? cursor_->count() : 0;
}

int Dataset::recNo() {
  // A row being inserted has no position yet, so it reads 0, as does an empty dataset.
  if (!cursor_ || state_ == DatasetState::Insert || isEmpty()) return 0;
  return cursor_->position();
}

Bookmark Dataset::bookmark() const {
  if (state_ == DatasetState::Insert || isEmpty()) return {};
  return {cursor_->current()->id};
}

bool Dataset::gotoBookmark(const Bookmark &bookmark) {
  requireBrowse("go to a bookmark");
  // The id is checked before beforeScroll, so an unknown bookmark fires no events and just returns
  // false.
  if (!bookmark.isValid() || !cursor_->contains(bookmark.rowId)) return false;
  fire(beforeScroll);
  const bool found = cursor_->gotoId(bookmark.rowId);
  if (found) bof_ = eof_ = false;
  afterMove(found);
  return found;
}

bool Dataset::bookmarkValid(const Bookmark &bookmark) {
  return bookmark.isValid() && cursor_ && cursor_->contains(bookmark.rowId);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, LocateOptions options) {
  requireBrowse("locate");
  const Field &field = fieldByName(fieldName);
  // Only stored fields can be searched, since calculated and look-up values exist only for the
  // current row.
  if (field.kind() != FieldKind::Data)
    stateError(QStringLiteral("Cannot locate on the calculated field %1").arg(field.name()));
  const qint64 id = findRow(field, value, options);
  // findRow gives 0 when nothing matches.
  return id != 0 && gotoRow(id);
}

bool Dataset::gotoRow(qint64 id) {
  fire(beforeScroll);
  const bool found = cursor_->gotoId(id);
  if (found) bof_ = eof_ = false;
  afterMove(found);
  return found;
}

QVariant Dataset::lookup(const QString &keyFields, const QVariantList &keyValues,
                         const QString &resultField) {
  requireActive("look up a value");
  const QList<Field *> keys = fieldList(keyFields);
  // Key names and values must pair up: "A;B" with one value throws.
  if (keys.size() != keyValues.size())
    stateError(QStringLiteral("Look-up with %1 key fields but %2 values")
                   .arg(keys.size()).arg(keyValues.size()));
  return lookupValue(keys, keyValues, fieldByName(resultField));
}

void Dataset::refresh() {
  requireBrowse("refresh");
  const Row *current = cursor_->current();
  // A copy of the current row is passed, since current points into the cursor being resynced; with
  // no current row the first row is read instead.
  const bool hasRow = current ? cursor_->resync(Row(*current)) : cursor_->first();
  if (!hasRow) bof_ = eof_ = true;
  else if (!current) bof_ = true, eof_ = false;
  calculateFields();
  notifyData();
}

bool Dataset::refreshIfChanged() {
  // Only in Browse, so an edit's buffer is never replaced; it refreshes only when the cursor
  // reports it is no longer fresh.
  if (state_ != DatasetState::Browse || cursor_->isFresh()) return false;
  refresh();
  return true;
}

// ---------------------------------------------------------------- notifications

void Dataset::disableControls() {
  ++disableCount_;
}

void Dataset::enableControls() {
  // Calls nest: only the enable that balances the first disable acts, and an extra enable at zero
  // does nothing. After two disables, the first enable only lowers the count to 1.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  const bool stateWasChanged = pendingState_;
  pendingState_ = pendingData_ = false;
  // Controls may have missed any number of changes: they re-read the whole record.
  if (stateWasChanged) emit stateChanged();
  emit dataChanged();
}

void Dataset::notifyState() {
  // While controls are off, the change is only recorded, for enableControls to emit once.
  if (controlsDisabled())
    pendingState_ = true;
  else
    emit stateChanged();
}

void Dataset::notifyData() {
  if (controlsDisabled())
    pendingData_ = true;
  else
    emit dataChanged();
}

// ---------------------------------------------------------------- editing

void Dataset::insert() {
  startInsert();
}

void Dataset::append() {
  // Rows stand in index order, so where the new row is typed makes no difference to where
  // it is stored.
  startInsert();
}

void Dataset::startInsert() {
  requireActive("insert");
  if (isReadOnly()) stateError(QStringLiteral("Cannot modify a read-only dataset"));
  checkBrowseMode();
  fire(beforeInsert);
  // Every data field starts null and unchanged; initNewRecord and onNewRecord may fill in
  // defaults.
  buffer_ = QVector<QVariant>(dataFieldCount_);
  changed_ = QBitArray(dataFieldCount_);
  editRowId_ = 0;
  // Insert is set before the hooks run, so setFieldValue accepts their defaults; if either throws,
  // the dataset goes back to Browse.
  state_ = DatasetState::Insert;
  try {
    initNewRecord();
    fire(onNewRecord);
  } catch (...) {
    leaveEditing();
    throw;
  }
  // Defaults set so far do not count as the user's changes: scrolling away cancels.
  modified_ = false;
  // changed_ still marks the defaulted fields, so a later post writes them.
  calculateFields();
  notifyState();
  notifyData();
  fire(afterInsert);
}

void Dataset::leaveEditing() {
  state_ = DatasetState::Browse;
  buffer_.clear();
  modified_ = false;
  editRowId_ = 0;
}

bool Dataset::isChanged(const Field &field) const {
  // The size check covers a dataset never edited, whose empty bit array makes every field read as
  // unchanged.
  return field.kind() == FieldKind::Data && field.slot() < changed_.size() && changed_.testBit(field.slot());
}

void Dataset::edit() {
  requireActive("edit");
  if (isEditing()) return;
  if (isReadOnly()) stateError(QStringLiteral("Cannot modify a read-only dataset"));
  // Editing an empty dataset starts an insert instead.
  if (isEmpty()) {
    startInsert();
    return;
  }
  fire(beforeEdit);
  // beginEdit returns the row as stored now. Its values are decoded into the buffer, except slots
  // flagged in decodeAsStored_, which pass through as they are.
  const Row fresh = beginEdit(*cursor_->current());
  QVector<QVariant> buffer(dataFieldCount_);
  try {
    for (int i = 0; i < dataFieldCount_; ++i)
      buffer[i] = decodeAsStored_.value(i) ? fresh.value(i)
                                           : decodeValue(fields_[size_t(i)]->def(), fresh.value(i));
  } catch (...) {
    endEdit(fresh.id);  // the lock must not outlive the failed edit
    throw;
  }
  // The cursor takes the fresh row only after decoding succeeded, so the row shown and the buffer
  // start from the same values.
  cursor_->replaceCurrent(fresh);
  buffer_ = std::move(buffer);
  changed_ = QBitArray(dataFieldCount_);
  modified_ = false;
  editRowId_ = fresh.id;
  state_ = DatasetState::Edit;
  calculateFields();
  notifyState();
  notifyData();
  fire(afterEdit);
}

void Dataset::post() {
  requireActive("post");
  if (!isEditing()) return;
  emit updateRecordRequested();
  fire(beforePost);
  const bool isNew = state_ == DatasetState::Insert;
  // Returns the row's id, which for an insert is the new one. If writeRecord throws, the dataset
  // stays editing with its buffer intact.
  const qint64 id = writeRecord(isNew, editRowId_, buffer_, changed_);
  // Only an edit went through beginEdit, so only it ends with endEdit.
  if (!isNew) endEdit(editRowId_);
  leaveEditing();
  // A row the subclass hands back is placed as stored; otherwise the cursor finds the written id,
  // with rowAfterPost supplying the row.
  const std::optional<Row> written = takeWrittenRow();
  const bool hasRow = written ? cursor_->resyncStored(*written)
                              : cursor_->resyncWritten(id, [&] { return rowAfterPost(id); });
  bof_ = eof_ = !hasRow;
  calculateFields();
  notifyState();
  notifyData();
  fire(afterPost);
}

void Dataset::cancel() {
  if (!isEditing()) return;
  fire(beforeCancel);
  if (state_ == DatasetState::Edit) endEdit(editRowId_);
  leaveEditing();
  calculateFields();
  notifyState();
  notifyData();
  fire(afterCancel);
}

void Dataset::deleteRecord() {
  requireActive("delete");
  // Deleting an unposted new row just cancels it.
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  if (isReadOnly()) stateError(QStringLiteral("Cannot modify a read-only dataset"));
  if (isEmpty()) stateError(QStringLiteral("Cannot delete: the dataset is empty"));
  fire(beforeDelete);
  // Copied, because the cursor's row is about to go.
  const Row row = *cursor_->current();
  removeRow(row);  // also releases an edit's lock on the row
  const bool wasEditing = state_ == DatasetState::Edit;
  leaveEditing();
  // The resync around the deleted row picks the row to show next; with none left, both bof_ and
  // eof_ are set.
  const bool hasRow = cursor_->resync(row);
  bof_ = eof_ = !hasRow;
  calculateFields();
  // The state changes only when an edit was dropped. afterScroll follows afterDelete because the
  // current row changed.
  if (wasEditing) notifyState();
  notifyData();
  fire(afterDelete);
  fire(afterScroll);
}

// ---------------------------------------------------------------- default storage hooks

Row Dataset::beginEdit(const Row &) {
  // A plain Dataset is read-only: these defaults throw, and a storing subclass overrides them.
  stateError(QStringLiteral("Cannot modify a read-only dataset"));
}

qint64 Dataset::writeRecord(bool, qint64, const QVector<QVariant> &, const QBitArray &) {
  stateError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Nothing to release by default.
void Dataset::endEdit(qint64) {}

void Dataset::removeRow(const Row &) {
  stateError(QStringLiteral("Cannot modify a read-only dataset"));
}

Row Dataset::rowAfterPost(qint64 rowId) const {
  // The default carries only the row's id.
  return Row(rowId);
}

// ---------------------------------------------------------------- fields

Field *Dataset::findField(const QString &name) const {
  // Leading and trailing spaces are ignored.
  const QString wanted = name.trimmed();
  // Rules look fields up by name all the time, mostly spelt as defined: an exact match is
  // cheap to find, and names are unique without regard to case.
  for (const auto &field : fields_)
    if (field->def().name == wanted) return field.get();
  for (const auto &field : fields_) {
    const QString &fieldName = field->def().name;
    // Lengths are compared first as a cheap filter before the case-insensitive comparison.
    if (fieldName.size() == wanted.size() && fieldName.compare(wanted, Qt::CaseInsensitive) == 0) return field.get();
  }
  return nullptr;
}

Field &Dataset::fieldByName(const QString &name) const {
  if (Field *field = findField(name)) return *field;
  throw DbError(ErrorCode::FieldNotFound,
                QStringLiteral("Field %1 not found in %2").arg(name, contextName()));
}

QList<Field *> Dataset::fieldList(const QString &names) const {
  QList<Field *> result;
  // "Name; City;;" gives Name and City, since empty and blank parts are skipped; an unknown name
  // throws FieldNotFound.
  for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) result.append(&fieldByName(name));
  return result;
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type, int length,
                                   int decimals) {
  if (isActive()) stateError(QStringLiteral("Fields can be added only while the dataset is closed"));
  if (findField(name))
    throw DbError(ErrorCode::InvalidDefinition, QStringLiteral("Duplicate field name %1").arg(name));
  // Calculated slots count from 0 after the data fields: with 3 data fields and 1 calculated
  // field, fields_ has 4 entries and the new slot is 1.
  const int slot = int(fields_.size()) - dataFieldCount_;
  fields_.push_back(std::make_unique<Field>(*this, FieldKind::Calculated,
                                            FieldDef{name, type, length, decimals}, slot));
  return *fields_.back();
}

Field &Dataset::addLookupField(const QString &name, FieldType type, int length,
                               const LookupDef &lookup) {
  if (!lookup.lookupDataset)
    throw DbError(ErrorCode::InvalidDefinition,
                  QStringLiteral("Look-up field %1 needs a look-up dataset").arg(name));
  Field &field = addCalculatedField(name, type, length);
  // The field is first added as calculated for the name check and slot, then replaced in place by
  // a look-up field with the same definition and slot.
  fields_.back() = std::make_unique<Field>(*this, FieldKind::Lookup, field.def(), field.slot());
  fields_.back()->setLookup(lookup);
  return *fields_.back();
}

void Dataset::setDataFields(const QList<FieldDef> &defs, const QVector<bool> &decodeAsStored) {
  // Flags are padded with false or cut to one per definition.
  decodeAsStored_ = decodeAsStored;
  decodeAsStored_.resize(defs.size());
  bool same = dataFieldCount_ == defs.size();
  for (int i = 0; same && i < dataFieldCount_; ++i) same = fields_[size_t(i)]->def() == defs[i];
  // When the definitions are unchanged, the existing Field objects stay, so references to them
  // remain valid.
  if (same) return;
  // Only the data fields at the front are replaced; calculated fields keep their slots.
  fields_.erase(fields_.begin(), fields_.begin() + dataFieldCount_);
  std::vector<std::unique_ptr<Field>> data;
  for (int i = 0; i < defs.size(); ++i)
    data.push_back(std::make_unique<Field>(*this, FieldKind::Data, defs[i], i));
  fields_.insert(fields_.begin(), std::make_move_iterator(data.begin()),
                 std::make_move_iterator(data.end()));
  dataFieldCount_ = int(defs.size());
}

QVariant Dataset::fieldValue(const Field &field) const {
  // Calculated values come from calcValues_, with an out-of-range slot giving null. Data values
  // come from the buffer while editing, otherwise from the current row, decoded unless flagged as
  // stored.
  if (field.kind() != FieldKind::Data) return calcValues_.value(field.slot());
  const int slot = field.slot();
  if (isEditing()) return buffer_.value(slot);
  const Row *row = cursor_ ? cursor_->current() : nullptr;
  if (!row) return {};
  const QVariant stored = row->value(slot);
  return decodeAsStored_.at(slot) ? stored : decodeValue(field.def(), stored);
}

QVariant Dataset::storedValue(const Field &field) const {
  // The raw stored form of the current row; null while editing, when the buffer holds the value.
  if (field.kind() != FieldKind::Data || isEditing() || !cursor_) return {};
  const Row *row = cursor_->current();
  return row ? row->value(field.slot()) : QVariant();
}

QVariant Dataset::storedToValue(const Field &field, const QVariant &stored) const {
  return decodeAsStored_.value(field.slot()) ? stored : decodeValue(field.def(), stored);
}

QVariant Dataset::convertForField(const Field &field, const QVariant &value) const {
  // Encoding and decoding again gives the value in the form the field would read back after
  // storing.
  return decodeValue(field.def(), encodeValue(field.def(), value, contextName()));
}

void Dataset::setFieldValue(Field &field, const QVariant &value) {
  if (field.kind() != FieldKind::Data) {
    // Calculated and look-up fields take values only from within onCalcFields.
    if (!calculating_)
      stateError(QStringLiteral("Field %1 is calculated and cannot be modified").arg(field.name()));
    calcValues_[field.slot()] = value;
    return;
  }
  if (!isEditing()) stateError(QStringLiteral("Dataset not in edit or insert mode"));
  if (field.isReadOnly()) stateError(QStringLiteral("Field %1 cannot be modified").arg(field.name()));
  const QVariant converted = convertForField(field, value);
  const int slot = field.slot();
  // If onValidate throws, the old value returns and neither changed_ nor modified_ is set.
  const QVariant old = buffer_[slot];
  buffer_[slot] = converted;
  if (field.onValidate) {
    try {
      field.onValidate(field);
    } catch (...) {
      buffer_[slot] = old;
      throw;
    }
  }
  changed_.setBit(slot);
  modified_ = true;
  calculateFields();
  if (field.onChange) field.onChange(field);
  // While controls are off, a field change folds into the full data notification sent on enabling.
  if (controlsDisabled())
    pendingData_ = true;
  else
    emit fieldChanged(&field);
}

void Dataset::calculateFields() {
  // With data fields only there is nothing to calculate.
  if (int(fields_.size()) == dataFieldCount_) return;
  calcValues_.fill(QVariant());
  // With no current row and no edit, every calculated value stays null.
  if (!isEditing() && isEmpty()) return;
  for (const auto &field : fields_) {
    if (field->kind() != FieldKind::Lookup) continue;
    const LookupDef &def = field->lookup();
    // A closed look-up dataset leaves the value null.
    if (!def.lookupDataset->isActive()) continue;
    QVariantList keys;
    bool anyKey = false;
    for (Field *key : fieldList(def.keyFields)) {
      keys.append(key->value());
      anyKey = anyKey || !keys.back().isNull();
    }
    // The look-up runs only when some key is not null; if all keys are null, the value stays null.
    if (anyKey)
      calcValues_[field->slot()] = def.lookupDataset->lookup(def.lookupKeyFields, keys, def.resultField);
  }
  if (!onCalcFields) return;
  // The flag opens calcValues_ to onCalcFields and is cleared again even when the handler throws.
  calculating_ = true;
  try {
    onCalcFields(*this);
  } catch (...) {
    calculating_ = false;
    throw;
  }
  calculating_ = false;
}

} // namespace quenda::db
