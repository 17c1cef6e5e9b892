#include "widgets/db_edit.h"
#include "db/dataset.h"
#include "db/db_error.h"
#include "db/field.h"
#include "widgets/paste_guard.h"
#include "widgets/upper_case_validator.h"
#include "widgets/run_guarded.h"
#include <QKeyEvent>

namespace quenda::widgets {

int TextFieldWidth(const db::Field *field) {
  const bool text = field && (field->type() == db::FieldType::Character || field->type() == db::FieldType::VarChar);
  return text ? field->size() : 0;
}

int EntryMaxLength(const db::Field *field) {
  const int width = TextFieldWidth(field);
  return width > 0 ? width : 32767;
}

bool keyChangesText(QKeyEvent *event) {
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::DeleteEndOfWord) ||
      event->matches(QKeySequence::DeleteStartOfWord))
    return true;
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
    return true;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint() &&
         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool startEditForKey(QLineEdit *entry, FieldLink &link) {
  if (link.isEditing())
    return true;
  const QString shown = entry->text();
  const int selectionStart = entry->selectionStart();
  const int selectionLength = int(entry->selectedText().size());
  const int cursor = entry->cursorPosition();
  if (!link.startEdit())
    return false;
  if (entry->text() != shown) {
    // Another workstation's value came in with the edit: the user sees it before typing
    // into it, rather than the key landing in text they never saw.
    entry->end(false);
    return false;
  }
  if (selectionStart >= 0)
    entry->setSelection(selectionStart, selectionLength);
  else
    entry->setCursorPosition(cursor);
  return true;
}

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent) {
  connect(&link_, &FieldLink::dataChanged, this, &DbEdit::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbEdit::updateEditable);
  connect(&link_, &FieldLink::updateData, this, [this] {
    // A refused value stops the post: the user has been told and keeps the typed text.
    if (!commit())
      throw db::Abort();
  });
  connect(this, &QLineEdit::textEdited, this, [this] { pending_ = true; });
  connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
  GuardPastes(*this);
  showField();
  updateEditable();
}

void DbEdit::setUpperCase(bool upper) {
  upperCase_ = upper;
  setValidator(upper ? new UpperCaseValidator(this) : nullptr);
}

void DbEdit::showField() {
  if (showing_)
    return;
  db::Field *f = link_.field();
  setMaxLength(EntryMaxLength(f));
  setText(f ? f->displayText() : QString());
  setCursorPosition(0);
  pending_ = false;
}

void DbEdit::updateEditable() { setReadOnly(!link_.canModify()); }

bool DbEdit::commit() {
  if (!pending_)
    return true;
  db::Field *f = link_.field();
  if (!f || !link_.isEditing()) {
    pending_ = false;
    return true;
  }
  const QString typed = text();
  showing_ = true;  // the field announces its new value; the entry already shows it
  const bool ok = RunGuarded([&] { f->setAsString(typed); });
  showing_ = false;
  if (ok) {
    pending_ = false;
    showField();  // the stored form (trimmed, formatted)
  }
  return ok;
}

void DbEdit::keyPressEvent(QKeyEvent *event) {
  // The edit re-reads the record after locking it, so the key applies to the fresh text.
  if (!isReadOnly() && keyChangesText(event) && !startEditForKey(this, link_)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  commit();
}

} // namespace quenda::widgets
