#pragma once
#include "db/data_source.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace quenda::widgets {

// The dataset controls over this data source show: null without a source, and while the
// source is disabled (its controls then show nothing until it is enabled again).
db::Dataset *shownDataset(const db::DataSource *source);

// Ties one control to one field of a data source's dataset: tells the control when to show the
// field again, when editing starts or ends, and when to hand over what the user typed; and
// writes values into the record, starting an edit first when the data source edits
// automatically.
class FieldLink : public QObject {
  Q_OBJECT
public:
  explicit FieldLink(QObject *parent = nullptr);

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return source_; }
  void setFieldName(const QString &name);
  QString fieldName() const { return fieldName_; }

  db::Dataset *dataset() const;
  // The field while the dataset is open and has it; null otherwise.
  db::Field *field() const;
  bool isEditing() const;
  // The control never lets the user change the field, whatever the dataset's state.
  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }
  // Whether the user may change the field now: the control is not read-only, the field exists
  // and is writable, and the record is being edited or the data source would start an edit.
  bool canModify() const;

  // Makes the record writable: starts an edit when the data source edits automatically,
  // through the program's record edit starter (its lock retry). True when the record is
  // being edited or inserted afterwards. Errors the starter does not handle travel to the
  // caller.
  bool edit();
  // edit() for a change the user is making: true when the record is being edited
  // afterwards; an error is shown and gives false.
  bool startEdit();
  // edit(), then the value into the field. A value the field refuses throws DbError and the
  // record keeps its old value.
  void setValue(const QVariant &value);

signals:
  // The control shows the field again (another record, another value, dataset opened).
  void dataChanged();
  // Editing started or ended, or the dataset opened or closed.
  void stateChanged();
  // A post is coming: the control writes what the user typed.
  void updateData();

private:
  void onFieldChanged(db::Field *field);

  QPointer<db::DataSource> source_;
  QString fieldName_;
  bool readOnly_ = false;
};

} // namespace quenda::widgets
