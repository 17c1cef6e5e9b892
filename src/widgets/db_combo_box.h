#pragma once
#include "widgets/code_list.h"
#include "widgets/field_link.h"
#include <QComboBox>

namespace quenda::widgets {

// A drop-down list bound to a field that shows a text and stores a code: items are written
// "display text<TAB>stored code" (e.g. "Normal\tN"). Choosing an item writes its code at once;
// a stored value that is not in the list shows no item.
class DbComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit DbComboBox(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  void setCodeItems(const QStringList &items);
  const CodeList &codes() const { return codes_; }
  // The code of the shown item; empty when none.
  QString currentCode() const;

private:
  void showField();
  void updateEditable();
  void choose(int index);

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  CodeList codes_;
};

} // namespace quenda::widgets
