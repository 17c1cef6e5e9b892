/*
 * Edits a date field as short-format text through a FieldLink. Typing marks the text pending, and
 * commit parses it and writes the field on Enter, on leaving the entry, and when the link asks for
 * the record's data. In that last case a refusal throws db::Abort to stop the post. Keys that
 * change the text first start the record edit through startEditForKey.
 */
#include "widgets/db_date_edit.h"
#include "base/date_format.h"
#include "base/prompts.h"
#include "db/db_error.h"
#include "db/field.h"
#include "widgets/db_edit.h"
#include "widgets/value_text.h"
#include "widgets/run_guarded.h"
#include <QKeyEvent>

namespace quenda::widgets {

DbDateEdit::DbDateEdit(QWidget *parent) : QLineEdit(parent) {
  setMaxLength(20);
  connect(&link_, &FieldLink::dataChanged, this, &DbDateEdit::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbDateEdit::updateEditable);
  connect(&link_, &FieldLink::updateData, this, [this] {
    if (!commit())
      throw db::Abort();
  });
  connect(this, &QLineEdit::textEdited, this, [this] { pending_ = true; });
  connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
  updateEditable();
}

void DbDateEdit::showField() {
  db::Field *f = link_.field();
  setText(f ? FormatShortDate(f->asDate()) : QString());
  // Clears pending so a later commit does not write back the value just shown.
  pending_ = false;
}

void DbDateEdit::updateEditable() { setReadOnly(!link_.canModify()); }

bool DbDateEdit::commit() {
  if (!pending_)
    return true;
  db::Field *f = link_.field();
  // There is nothing to write into, so the typed text is dropped and the field's value is shown
  // again.
  if (!f || !link_.isEditing()) {
    showField();
    return true;
  }
  const QString typed = text();
  const DateEntry entry = parseDateEntry(typed);
  if (!entry.valid) {
    showField();
    ErrorBox(invalidDateMessage(typed));
    return false;
  }
  const bool ok = RunGuarded([&] {
    if (entry.date.isNull())
      f->clear();
    else
      f->setAsDate(entry.date);
  });
  showField();
  return ok;
}

void DbDateEdit::keyPressEvent(QKeyEvent *event) {
  if (!isReadOnly() && keyChangesText(event) && !startEditForKey(this, link_)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  commit();
}

} // namespace quenda::widgets
