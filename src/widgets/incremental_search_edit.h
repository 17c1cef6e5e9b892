#pragma once
#include "db/data_source.h"
#include <QLineEdit>
#include <QPointer>

namespace quenda::widgets {

// A search entry beside a list: as the user types, the list's dataset moves to the nearest
// key of its current index (the first at or after the typed text). A dataset that is not a
// table with an index chosen is searched by prefix on the search field instead.
class IncrementalSearchEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit IncrementalSearchEdit(QWidget *parent = nullptr);

  void setDataSource(db::DataSource *source) { source_ = source; }
  // The field searched when the dataset has no index to search.
  void setSearchField(const QString &field) { searchField_ = field; }
  void setUpperCase(bool upper);

  // Moves to the nearest match of text; false when nothing matched (position unchanged).
  bool search(const QString &text);

private:
  QPointer<db::DataSource> source_;
  QString searchField_;
  bool upperCase_ = false;
};

} // namespace quenda::widgets
