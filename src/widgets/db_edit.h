#pragma once
#include "widgets/field_link.h"
#include <QLineEdit>

namespace quenda::widgets {

// A one-line entry bound to a field. Text fields limit the entry to their width, so typing
// past it is impossible and a longer text pasted is refused whole. The first keystroke starts
// editing the record (when the data source edits automatically); the text is written into the
// field when the entry is left, on Enter and before the record is posted. A value the field refuses is reported and the entry keeps
// the focus with the text as typed.
class DbEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit DbEdit(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }

  // Everything typed shows and is stored in upper case.
  void setUpperCase(bool upper);
  bool upperCase() const { return upperCase_; }
  // Never editable, whatever the dataset's state.
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
  bool fieldReadOnly() const { return link_.isReadOnly(); }

  // Writes pending typed text into the field; false when the field refused it.
  bool commit();
  bool hasPendingText() const { return pending_; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  void showField();
  void updateEditable();

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  bool upperCase_ = false;
  bool pending_ = false;
  bool showing_ = false;
};

// The width of a text field; 0 for other fields (memos hold any length).
int TextFieldWidth(const db::Field *field);
// The longest text an entry for the field may hold: a text field's width, else Qt's default.
int EntryMaxLength(const db::Field *field);

// Whether a key press would change the text of an entry (so editing must start first).
bool keyChangesText(QKeyEvent *event);

// Starts editing the record before a key changes an entry's text. The edit re-reads the
// record and the entry shows it again: when the text is the same, the user's cursor and
// selection are put back for the key to act on; when another workstation changed it, the
// entry shows the new text and the key is dropped, so it never lands in text the user did not
// see. False (the key must be dropped) then, and when editing could not start (errors are
// shown).
bool startEditForKey(QLineEdit *entry, FieldLink &link);

} // namespace quenda::widgets
