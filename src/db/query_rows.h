#pragma once
#include "db/dataset_cursor.h"
#include <vector>

namespace quenda::db {

// A query's cursor: the rows its statement returned, held as read (a query's rows are
// bounded by its WHERE). A row's identity is its 1-based place in the result.
class QueryRows : public DatasetCursor {
public:
  explicit QueryRows(std::vector<Row> rows) : rows_(std::move(rows)) {}

  bool first() override { return moveTo(rows_.empty() ? -1 : 0); }
  bool last() override { return moveTo(int(rows_.size()) - 1); }
  bool next() override { return current_ >= 0 && moveTo(current_ + 1); }
  bool prior() override { return current_ > 0 && moveTo(current_ - 1); }
  bool gotoId(qint64 id) override { return contains(id) && moveTo(int(id - 1)); }
  bool contains(qint64 id) override { return id >= 1 && id <= qint64(rows_.size()); }
  bool resync(const Row &near) override { return gotoId(near.id) || last(); }
  const Row *current() const override { return current_ < 0 ? nullptr : &rows_[size_t(current_)]; }
  void replaceCurrent(const Row &row) override {
    if (current_ >= 0) rows_[size_t(current_)] = row;
  }
  void place(const Row &row) noexcept override { gotoId(row.id); }
  int count() override { return int(rows_.size()); }
  int position() override { return current_ + 1; }

  const std::vector<Row> &rows() const { return rows_; }

private:
  bool moveTo(int index) {
    if (index < 0 || index >= int(rows_.size())) return false;
    current_ = index;
    return true;
  }

  std::vector<Row> rows_;
  int current_ = -1;
};

} // namespace quenda::db
