#include "db/dataset.h"

namespace quenda::db {

QVector<PeekedRow> Dataset::peekRows(int from, int count) {
  QVector<PeekedRow> rows;
  if (!isActive() || !cursor_ || !cursor_->current() || from < 0 || count <= 0)
    return rows;

  // Fields read the cursor's row only while browsing (an edited record reads its buffer), so
  // the state reads as browsing while the rows are visited; everything the visit touched
  // (position, calculated values, state) is put back afterwards, also on errors. Putting the
  // position back reads nothing: a grid paints while another workstation may hold the
  // database, and a destructor must not fail.
  struct Restore {
    Dataset &ds;
    const Row home;
    const DatasetState state;
    const QVector<QVariant> calc;
    ~Restore() {
      ds.cursor_->place(home);
      ds.state_ = state;
      ds.calcValues_ = calc;
    }
  } restore{*this, *cursor_->current(), state_, calcValues_};
  state_ = DatasetState::Browse;

  int position = cursor_->position() - 1;
  const int total = cursor_->count();
  if (from >= total)
    return rows;
  // Start from whichever known place is nearest: the first row, the current one or the last.
  if (from < qAbs(position - from)) {
    cursor_->first();
    position = 0;
  } else if (total - 1 - from < qAbs(position - from)) {
    cursor_->last();
    position = total - 1;
  }
  bool onRow = true;
  while (onRow && position < from) {
    onRow = cursor_->next();
    ++position;
  }
  while (onRow && position > from) {
    onRow = cursor_->prior();
    --position;
  }
  while (onRow && rows.size() < count) {
    calculateFields();
    PeekedRow row;
    row.bookmark = Bookmark{cursor_->current()->id};
    row.values.reserve(fieldCount());
    for (const auto &field : fields_) {
      row.values.push_back(field->value());
      row.texts.push_back(field->displayText());
    }
    rows.push_back(std::move(row));
    if (rows.size() < count)
      onRow = cursor_->next();
  }
  return rows;
}

} // namespace quenda::db
