#pragma once
#include "widgets/field_link.h"
#include <QCheckBox>

namespace quenda::widgets {

// A check box bound to a field. A logical field stores true/false; any other field stores the
// checked or the unchecked text. A text may list alternatives separated by ";": the first is
// written, all of them read as that state (so a narrow field can store "T" and still read an
// older "True"). A value matching neither shows unchecked.
class DbCheckBox : public QCheckBox {
  Q_OBJECT
public:
  explicit DbCheckBox(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  void setValueChecked(const QString &value) { valueChecked_ = value; showField(); }
  void setValueUnchecked(const QString &value) { valueUnchecked_ = value; showField(); }
  QString valueChecked() const { return valueChecked_; }
  QString valueUnchecked() const { return valueUnchecked_; }

protected:
  void nextCheckState() override;

private:
  void showField();
  void updateEditable();

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  QString valueChecked_ = QStringLiteral("True");
  QString valueUnchecked_ = QStringLiteral("False");
};

} // namespace quenda::widgets
