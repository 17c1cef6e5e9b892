#include "widgets/db_memo.h"
#include "db/db_error.h"
#include "db/field.h"
#include "widgets/db_edit.h"
#include "widgets/run_guarded.h"
#include <QKeyEvent>

namespace quenda::widgets {

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent) {
  connect(&link_, &FieldLink::dataChanged, this, &DbMemo::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbMemo::updateEditable);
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
  if (!f || !link_.isEditing()) {
    pending_ = false;
    return true;
  }
  const QString typed = toPlainText();
  showing_ = true;
  const bool ok = RunGuarded([&] { f->setAsString(typed); });
  showing_ = false;
  if (ok)
    pending_ = false;
  return ok;
}

void DbMemo::keyPressEvent(QKeyEvent *event) {
  const bool changes = keyChangesText(event) || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter;
  if (!isReadOnly() && changes && !link_.isEditing()) {
    // Starting the edit shows the re-read record; the user's cursor and selection come back.
    const int anchor = textCursor().anchor(), position = textCursor().position();
    if (!link_.startEdit()) {
      event->accept();
      return;
    }
    QTextCursor cursor = textCursor();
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
