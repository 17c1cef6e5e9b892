/*
 * Binds a QSpinBox to an integer field through FieldLink. The minimum, one below the user's range,
 * means an empty field and is shown as blank text. Typing marks the value pending. commit writes
 * it when focus leaves, before a post (a failure aborts the post), and right after each committed
 * value change or step. showing_ keeps values the control sets itself from counting as edits.
 * Editing starts through the link on the first key that changes text, or on the first step.
 */
#include "widgets/db_spin_edit.h"
#include "base/prompts.h"
#include "db/db_error.h"
#include "db/field.h"
#include "widgets/db_edit.h"
#include "widgets/value_text.h"
#include "widgets/run_guarded.h"
#include <QKeyEvent>
#include <QLineEdit>

namespace quenda::widgets {

DbSpinEdit::DbSpinEdit(QWidget *parent) : QSpinBox(parent) {
  // Without keyboard tracking, valueChanged fires on Enter, on focus loss or on a step, not on
  // every keystroke.
  setKeyboardTracking(false);
  setValueRange(0, 9999);
  connect(&link_, &FieldLink::dataChanged, this, &DbSpinEdit::showField);
  connect(&link_, &FieldLink::stateChanged, this, &DbSpinEdit::updateEditable);
  connect(&link_, &FieldLink::updateData, this, [this] {
    if (!commit())
      throw db::Abort();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { pending_ = true; });
  connect(this, &QSpinBox::valueChanged, this, [this] {
    if (!showing_) {
      pending_ = true;
      commit();
    }
  });
  updateEditable();
}

void DbSpinEdit::setValueRange(int minimum, int maximum) {
  showing_ = true;
  // For example, setValueRange(0, 9999) sets the range -1..9999. -1 is the null value, and the
  // blank special value text displays it as empty.
  setRange(minimum - 1, maximum);
  setSpecialValueText(QStringLiteral(" "));
  showing_ = false;
  showField();
}

QValidator::State DbSpinEdit::validate(QString &text, int &pos) const {
  // An empty entry is accepted so that the user can clear the field.
  if (text.trimmed().isEmpty())
    return QValidator::Acceptable;
  return QSpinBox::validate(text, pos);
}

int DbSpinEdit::valueFromText(const QString &text) const {
  if (text.trimmed().isEmpty())
    return nullValue();
  return QSpinBox::valueFromText(text);
}

QString DbSpinEdit::textFromValue(int value) const {
  return value == nullValue() ? QString() : QSpinBox::textFromValue(value);
}

void DbSpinEdit::showField() {
  db::Field *f = link_.field();
  showing_ = true;
  // No field, or a null field, shows the null value, that is, a blank entry.
  setValue(f && !f->isNull() ? f->asInteger() : nullValue());
  showing_ = false;
  pending_ = false;
}

void DbSpinEdit::updateEditable() { setReadOnly(!link_.canModify()); }

bool DbSpinEdit::commit() {
  if (!pending_)
    return true;
  db::Field *f = link_.field();
  // Without a field or an edit, the entry goes back to what the field holds.
  if (!f || !link_.isEditing()) {
    showField();
    return true;
  }
  const QString typed = cleanText();
  std::optional<int> number;
  if (!typed.trimmed().isEmpty()) {
    number = parseIntegerEntry(typed);
    // Text that does not parse is refused: the entry reverts, a message names the text, and false
    // aborts a pending post.
    if (!number) {
      showField();
      ErrorBox(invalidNumberMessage(typed));
      return false;
    }
  }
  showing_ = true;
  const bool ok = RunGuarded([&] {
    if (number)
      f->setAsInteger(*number);
    else
      f->clear();
  });
  showing_ = false;
  // Shows the stored value whether or not the write succeeded, so the entry always matches the
  // field afterwards.
  showField();
  return ok;
}

bool DbSpinEdit::enterText(const QString &text) {
  if (isReadOnly())
    return false;
  if (!link_.startEdit())
    return false;
  const std::optional<int> number = parseIntegerEntry(text);
  // The range check leaves out the null value: with 0..9999, -1 is refused and 9999 is accepted.
  if (!text.trimmed().isEmpty() && (!number || *number < minimum() + 1 || *number > maximum())) {
    showField();
    ErrorBox(invalidNumberMessage(text));
    return false;
  }
  showing_ = true;
  // Set under showing_ so the text change is not taken as typing; pending_ is then set explicitly.
  lineEdit()->setText(text.trimmed());
  showing_ = false;
  pending_ = true;
  return commit();
}

void DbSpinEdit::stepBy(int steps) {
  if (isReadOnly())
    return;
  // A step that cannot start an edit does nothing, so the value does not move on a record that is
  // not being edited.
  if (!link_.startEdit())
    return;
  QSpinBox::stepBy(steps);
}

void DbSpinEdit::keyPressEvent(QKeyEvent *event) {
  // startEditForKey is called only for keys that change text; when it returns false, the key is
  // swallowed.
  if (!isReadOnly() && keyChangesText(event) && !startEditForKey(lineEdit(), link_)) {
    event->accept();
    return;
  }
  QSpinBox::keyPressEvent(event);
}

void DbSpinEdit::focusOutEvent(QFocusEvent *event) {
  QSpinBox::focusOutEvent(event);
  commit();
}

} // namespace quenda::widgets
