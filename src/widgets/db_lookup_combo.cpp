/*
 * Fills a non-editable combo box from a lookup dataset, one item per row. Each item's text is the
 * display fields joined by a blank, and its data is the key field's value. A FieldLink ties the
 * box to a field: dataChanged reselects the item whose key the field holds, stateChanged blocks
 * mouse and focus when the field cannot be changed, and activating an item writes its key through
 * the link before keyChosen is emitted. Keys are compared as trimmed text and never match when
 * either one is null.
 */
#include "widgets/db_lookup_combo.h"
#include "db/dataset.h"
#include "db/field.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

namespace {

// Trimmed text comparison lets an integer 7 match a stored text "7 ".
bool sameKey(const QVariant &a, const QVariant &b) {
  return !a.isNull() && !b.isNull() && a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent) {
  setEditable(false);
  connect(&link_, &FieldLink::dataChanged, this, &DbLookupCombo::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbLookupCombo::updateEditable);
  connect(this, &QComboBox::activated, this, &DbLookupCombo::choose);
}

void DbLookupCombo::setListSource(db::Dataset *list, const QString &keyField,
                                  const QString &displayFields) {
  list_ = list;
  keyField_ = keyField;
  // For example, "Code;;Name" gives [Code, Name]; empty parts are dropped.
  displayFields_ = displayFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  reloadList();
}

void DbLookupCombo::reloadList() {
  clear();
  if (!list_ || !list_->isActive() || list_->isEmpty())
    return;
  db::Field *key = list_->findField(keyField_);
  if (!key)
    return;
  // keyIndex and shown hold column positions into each peeked row. shown follows the dataset's
  // field order, and a display field listed twice appears twice.
  int keyIndex = -1;
  QList<int> shown;
  for (int i = 0; i < list_->fieldCount(); ++i) {
    const QString name = list_->field(i).name();
    if (name.compare(keyField_, Qt::CaseInsensitive) == 0)
      keyIndex = i;
    for (const QString &display : displayFields_)
      if (name.compare(display.trimmed(), Qt::CaseInsensitive) == 0)
        shown << i;
  }
  // A lookup list is short by nature (definitions, procedures), so it is read whole, without
  // moving the lookup dataset.
  for (const db::PeekedRow &row : list_->peekRows(0, list_->recordCount())) {
    QStringList parts;
    for (int i : shown)
      parts << row.texts.value(i).trimmed();
    // Without a matching key column, keyIndex stays -1 and the item's data is an empty QVariant.
    addItem(parts.join(QLatin1Char(' ')), row.values.value(keyIndex));
  }
  // Reselects the bound field's item now that the items exist.
  showField();
}

QVariant DbLookupCombo::currentKey() const { return currentIndex() < 0 ? QVariant() : currentData(); }

bool DbLookupCombo::setCurrentKey(const QVariant &key) {
  for (int i = 0; i < count(); ++i) {
    if (sameKey(itemData(i), key)) {
      setCurrentIndex(i);
      return true;
    }
  }
  // No match clears the selection, so the box shows no leftover item.
  setCurrentIndex(-1);
  return false;
}

void DbLookupCombo::showField() {
  if (link_.fieldName().isEmpty())
    return;
  db::Field *f = link_.field();
  setCurrentKey(f ? f->value() : QVariant());
}

void DbLookupCombo::updateEditable() {
  // An unbound box stays a free chooser.
  const bool writable = link_.fieldName().isEmpty() || link_.canModify();
  setAttribute(Qt::WA_TransparentForMouseEvents, !writable);
  setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
}

void DbLookupCombo::choose(int index) {
  if (index < 0)
    return;
  const QVariant key = itemData(index);
  if (!link_.fieldName().isEmpty()) {
    RunGuarded([&] { link_.setValue(key); });
    // Re-reads the field. If the write was refused, the box returns to the stored key, and the
    // index check below then suppresses keyChosen.
    showField();
  }
  if (currentIndex() == index)
    emit keyChosen(key);
}

} // namespace quenda::widgets
