/*
 * Shows a field's stored code as the matching display item of a CodeList and writes the chosen
 * item's code back through a FieldLink. setCodeItems refills the list and shows the field again.
 * The link's signals show the field again and update whether it can be changed. Only the user's
 * choices go through choose.
 */
#include "widgets/db_combo_box.h"
#include "db/field.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent) {
  setEditable(false);
  connect(&link_, &FieldLink::dataChanged, this, &DbComboBox::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbComboBox::updateEditable);
  // activated is emitted for user choices only, not for setCurrentIndex in showField, so showing a
  // value never writes it back.
  connect(this, &QComboBox::activated, this, &DbComboBox::choose);
  updateEditable();
}

void DbComboBox::setCodeItems(const QStringList &items) {
  codes_ = CodeList(items);
  clear();
  addItems(codes_.displays());
  showField();
}

QString DbComboBox::currentCode() const {
  const int index = currentIndex();
  return index < 0 || index >= codes_.count() ? QString() : codes_.code(index);
}

void DbComboBox::showField() {
  db::Field *f = link_.field();
  setCurrentIndex(f && !f->isNull() ? codes_.indexOfCode(f->asString()) : -1);
}

void DbComboBox::updateEditable() {
  // Shown enabled so the value stays readable; a read-only list simply does not open.
  const bool writable = link_.canModify();
  setAttribute(Qt::WA_TransparentForMouseEvents, !writable);
  setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
}

void DbComboBox::choose(int index) {
  if (index < 0 || index >= codes_.count())
    return;
  const QString code = codes_.code(index);
  RunGuarded([&] {
    db::Field *f = link_.field();
    if (f && link_.edit())
      f->setAsString(code);
  });
  showField();
}

} // namespace quenda::widgets
