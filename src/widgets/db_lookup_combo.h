#pragma once
#include "widgets/field_link.h"
#include <QComboBox>
#include <QPointer>

namespace quenda::widgets {

// A drop-down list of the rows of a lookup dataset: each item shows the row's display fields
// and carries its key field. Bound to a field, choosing an item writes the key into it and the
// list shows the item whose key the field holds. Without a bound field it is a plain chooser
// (currentKey()).
class DbLookupCombo : public QComboBox {
  Q_OBJECT
public:
  explicit DbLookupCombo(QWidget *parent = nullptr);

  FieldLink &link() { return link_; }
  void setDataSource(db::DataSource *source) { link_.setDataSource(source); }
  void setFieldName(const QString &name) { link_.setFieldName(name); }
  void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

  // displayFields: "A;B", shown separated by a blank. Reads the list at once.
  void setListSource(db::Dataset *list, const QString &keyField, const QString &displayFields);
  // Reads the lookup dataset's rows again (it is not moved).
  void reloadList();

  QVariant currentKey() const;
  // Shows the item with this key; false (no item shown) when there is none.
  bool setCurrentKey(const QVariant &key);

signals:
  // The user chose another item.
  void keyChosen(const QVariant &key);

private:
  void showField();
  void updateEditable();
  void choose(int index);

  FieldLink link_{this};  // a child: keys find the data of the focused control through it
  QPointer<db::Dataset> list_;
  QString keyField_;
  QStringList displayFields_;
};

} // namespace quenda::widgets
