#pragma once
#include "widgets/field_link.h"
#include <QSpinBox>

namespace quenda::widgets {

// A whole-number entry with up/down steps bound to a numeric field. Only digits (and a sign)
// can be typed; the value is written when the entry is left, on Enter, on a step and before a
// post. An empty field shows an empty entry; clearing the entry clears the field.
class DbSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  explicit DbSpinEdit(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  // The values the user may choose (0 to 9999 by default).
  void setValueRange(int minimum, int maximum);

  // Writes the entered number; false when it was refused.
  bool commit();
  // Puts a text into the entry as if typed and writes it: a text that is not a whole number is
  // refused with a message and the field keeps its value.
  bool enterText(const QString &text);

  void stepBy(int steps) override;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  QValidator::State validate(QString &text, int &pos) const override;
  int valueFromText(const QString &text) const override;
  QString textFromValue(int value) const override;

private:
  void showField();
  void updateEditable();
  int nullValue() const { return minimum(); }  // one below the user's range: "empty"

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  bool pending_ = false;
  bool showing_ = false;
};

} // namespace quenda::widgets
