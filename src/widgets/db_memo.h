#pragma once
#include "widgets/field_link.h"
#include <QPlainTextEdit>

namespace quenda::widgets {

// A multi-line text entry bound to a memo (or text) field; editing starts with the first
// keystroke, the text is written when the memo is left and before a post.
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
  void focusOutEvent(QFocusEvent *event) override;

private:
  void showField();
  void updateEditable();

  FieldLink link_;
  bool pending_ = false;
  bool showing_ = false;
};

} // namespace quenda::widgets
