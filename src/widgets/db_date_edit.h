#pragma once
#include "widgets/field_link.h"
#include <QLineEdit>

namespace quenda::widgets {

// A date entry bound to a date field, showing the short date format. When the entry is left
// (or Enter is pressed, or the record is about to be posted) the text is read as a date; a
// text that is not a real date is refused with a message and the field keeps its value.
// An empty entry clears the field.
class DbDateEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit DbDateEdit(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  // Writes the typed date; false when it was refused (the entry shows the field again).
  bool commit();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  void showField();
  void updateEditable();

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  bool pending_ = false;
};

} // namespace quenda::widgets
