/*
 * Shows and writes a field's value as a check state through a FieldLink, whose data and state
 * signals drive showField and updateEditable. A click comes in through nextCheckState, which
 * writes the field and then shows it again.
 */
#include "widgets/db_check_box.h"
#include "db/field.h"
#include "widgets/check_values.h"
#include "widgets/run_guarded.h"

namespace quenda::widgets {

DbCheckBox::DbCheckBox(QWidget *parent) : QCheckBox(parent) {
  connect(&link_, &FieldLink::dataChanged, this, &DbCheckBox::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbCheckBox::updateEditable);
  // Shows the field at once. With no field or a null value, the box is unchecked.
  showField();
  updateEditable();
}

void DbCheckBox::showField() {
  db::Field *f = link_.field();
  bool checked = false;
  if (f && !f->isNull()) {
    if (f->type() == db::FieldType::Logical)
      checked = f->asBoolean();
    else
      checked = matchesAnyCheckValue(f->asString(), valueChecked_);
  }
  setChecked(checked);
}

void DbCheckBox::updateEditable() {
  // A disabled-looking box would hide its value; it just refuses clicks instead.
  const bool writable = link_.canModify();
  setAttribute(Qt::WA_TransparentForMouseEvents, !writable);
  setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
}

void DbCheckBox::nextCheckState() {
  if (!link_.canModify())
    return;
  const bool wanted = !isChecked();
  RunGuarded([&] {
    db::Field *f = link_.field();
    if (!f || !link_.edit())
      return;
    if (f->type() == db::FieldType::Logical)
      f->setAsBoolean(wanted);
    else
      f->setAsString(firstCheckValue(wanted ? valueChecked_ : valueUnchecked_));
  });
  // Re-reads the field whatever happened, so a refused write or an edit that could not start
  // leaves the box showing the stored state.
  showField();
}

} // namespace quenda::widgets
