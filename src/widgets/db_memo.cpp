/*
 * Binds a plain-text editor to a field through FieldLink. Typing sets pending_, and commit writes
 * the text with setAsString when focus leaves or when the link asks before a post; a failed write
 * there throws Abort, which stops the post. showing_ marks text that the memo sets itself, so
 * neither showField's setPlainText nor the write-back counts as a user edit. For a field with a
 * width, keyPressEvent and insertFromMimeData check the length the text would reach against it.
 */
#include "widgets/db_memo.h"
#include "db/db_error.h"
#include "db/field.h"
#include "base/prompts.h"
#include "widgets/db_edit.h"
#include "widgets/paste_guard.h"
#include "widgets/run_guarded.h"
#include <QKeyEvent>
#include <QMimeData>

namespace quenda::widgets {

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent) {
  connect(&link_, &FieldLink::dataChanged, this, &DbMemo::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbMemo::updateEditable);
  // Throwing Abort from the pre-post signal stops the post, and the typed text stays pending.
  connect(&link_, &FieldLink::updateData, this, [this] {
    if (!commit())
      throw db::Abort();
  });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_)
      pending_ = true;
  });
  showField();
  updateEditable();
}

void DbMemo::showField() {
  // Skipped while commit is writing, so the field's change notice neither replaces the text being
  // written nor clears pending_.
  if (showing_)
    return;
  db::Field *f = link_.field();
  showing_ = true;
  setPlainText(f ? f->asString() : QString());
  showing_ = false;
  pending_ = false;
}

void DbMemo::updateEditable() { setReadOnly(!link_.canModify()); }

bool DbMemo::commit() {
  if (!pending_)
    return true;
  db::Field *f = link_.field();
  // Without a field or an edit there is nothing to write. The text is no longer pending but stays
  // on screen until the next showField.
  if (!f || !link_.isEditing()) {
    pending_ = false;
    return true;
  }
  const QString typed = toPlainText();
  showing_ = true;
  const bool ok = RunGuarded([&] { f->setAsString(typed); });
  showing_ = false;
  // On failure pending_ stays set, so the next focus-out or post tries again.
  if (ok)
    pending_ = false;
  return ok;
}

int DbMemo::lengthWith(int added) const {
  // For example, 10 characters with 3 selected and 1 added gives 8.
  return int(toPlainText().size() - textCursor().selectedText().size()) + added;
}

void DbMemo::insertFromMimeData(const QMimeData *source) {
  const int width = TextFieldWidth(link_.field());
  // A paste that would pass the width is refused whole rather than cut short.
  if (width > 0 && source->hasText() && lengthWith(int(source->text().size())) > width) {
    ErrorBox(PasteTooLongMessage(width));
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void DbMemo::keyPressEvent(QKeyEvent *event) {
  const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool changes = keyChangesText(event) || newLine;
  const int width = TextFieldWidth(link_.field());
  // Only printable text without Ctrl or Alt, or a new line, makes the text longer. Deletions and
  // shortcuts still pass when the memo is full.
  const bool adds = newLine || (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                                !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
  if (width > 0 && adds && lengthWith(1) > width) {
    event->accept();  // full: typing stops here, as in a one-line entry
    return;
  }
  if (!isReadOnly() && changes && !link_.isEditing()) {
    // Starting the edit shows the re-read record; the user's cursor and selection come back,
    // unless another workstation changed the text: then the key waits until it has been seen.
    const QString shown = toPlainText();
    const int anchor = textCursor().anchor(), position = textCursor().position();
    if (!link_.startEdit() || toPlainText() != shown) {
      event->accept();
      return;
    }
    QTextCursor cursor = textCursor();
    // Both positions are clamped because the re-read text may be shorter than before.
    cursor.setPosition(qMin(anchor, int(toPlainText().size())));
    cursor.setPosition(qMin(position, int(toPlainText().size())), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  commit();
}

} // namespace quenda::widgets
