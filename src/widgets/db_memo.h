#pragma once
#include "widgets/field_link.h"
#include <QPlainTextEdit>

namespace quenda::widgets {

// A multi-line text entry bound to a memo (or text) field; editing starts with the first
// keystroke, the text is written when the memo is left and before a post. Bound to a text
// field it takes no more than the field's width: typing stops there and a longer text pasted
// or dropped is refused whole.
class DbMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit DbMemo(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  bool commit();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void insertFromMimeData(const QMimeData *source) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  // How many characters the memo would hold with `added` in place of the selection.
  int lengthWith(int added) const;
  void showField();
  void updateEditable();

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  bool pending_ = false;
  bool showing_ = false;
};

} // namespace quenda::widgets
