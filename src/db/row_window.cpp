/*
 * Serves a table cursor from a deque of rows around the current one. first and last read an edge
 * page; next and prior move inside the deque and, at its edge, read the page beyond the edge row,
 * trimming rows more than maxPage_ away from the current one. Each read records the connection's
 * data version in seen_; a walk that finds it changed keeps only the current row and goes on from
 * there. gotoId, the resync methods and place put the window on a single row, so the next read in
 * either direction is a small step page. count caches the source's answer per data version.
 */
#include "db/row_window.h"
#include <algorithm>
#include <utility>

namespace quenda::db {

RowWindow::RowWindow(std::unique_ptr<TableRowSource> source) : source_(std::move(source)) {
  // A sorting source pays a whole sort per page, so the first page and the bound both become
  // kSortedPage; as firstPage_ then differs from kFirstPage, pageSize and edgePage never use
  // kStepPage.
  if (source_->sortsView()) firstPage_ = maxPage_ = kSortedPage;
}

bool RowWindow::retarget(const expr::SqlFragment &view) {
  // When the source refuses, the rows held and the position stay unchanged.
  if (!source_->retarget(view)) return false;
  rows_.clear();
  current_ = -1;
  atStart_ = atEnd_ = false;
  count_.reset();
  resetWalk();
  following_ = true;
  return true;
}

void RowWindow::resetWalk() {
  streak_ = 0;
  lastForward_ = true;
}

int RowWindow::pageSize(bool forward) {
  // Holding one row or none (after a jump, a resync or keepOnlyCurrent), the walk starts over with
  // a step page in the direction asked.
  if (rows_.size() <= 1 && firstPage_ == kFirstPage) {
    resetWalk();
    lastForward_ = forward;
    return kStepPage;
  }
  // Example with firstPage_ 48: streak 0 gives 48, streak 1 gives 48 << 2 = 192, streak 2 gives
  // 768, streak 3 gives 3072, which is cut to maxPage_ 1024; a turn sets the streak back to 0.
  streak_ = forward == lastForward_ ? std::min(streak_ + 1, 16) : 0;
  lastForward_ = forward;
  // Pages grow fourfold while the walk keeps its direction: few queries for a long walk.
  return std::min(firstPage_ << std::min(2 * streak_, 10), maxPage_);
}

bool RowWindow::fresh(bool walking) {
  const auto now = std::chrono::steady_clock::now();
  // checked_ is not moved while inside the interval, so the interval counts from the last real
  // look at the data version.
  if (walking && now - checked_ < std::chrono::milliseconds(connection().walkCheckInterval())) return true;
  checked_ = now;
  return connection().dataVersion() == seen_;
}

void RowWindow::markRead() {
  seen_ = connection().dataVersion();
  checked_ = std::chrono::steady_clock::now();
}

bool RowWindow::isFresh() {
  return fresh(false);
}

void RowWindow::keepOnlyCurrent() {
  // Callers check current_ >= 0 first. markRead then counts the kept row as read now, and both
  // edge flags are cleared so the next move reads from its key.
  Row here = std::move(rows_[size_t(current_)]);
  rows_.clear();
  rows_.push_back(std::move(here));
  current_ = 0;
  atStart_ = atEnd_ = false;
  resetWalk();
  markRead();
}

int RowWindow::edgePage() {
  // std::exchange clears following_, so only the first edge read after retarget uses the step
  // page.
  return std::exchange(following_, false) && firstPage_ == kFirstPage ? kStepPage : firstPage_;
}

bool RowWindow::first() {
  markRead();
  resetWalk();
  const int page = edgePage();
  std::vector<Row> rows = source_->edge(false, page);
  atStart_ = true;
  // Only a short page proves the end; a page filled exactly leaves atEnd_ false and costs one
  // more, empty read.
  atEnd_ = int(rows.size()) < page;
  rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  current_ = rows_.empty() ? -1 : 0;
  return current_ >= 0;
}

bool RowWindow::last() {
  markRead();
  resetWalk();
  lastForward_ = false;
  const int page = edgePage();
  std::vector<Row> rows = source_->edge(true, page);
  atEnd_ = true;
  atStart_ = int(rows.size()) < page;
  // The rows come from the last one backwards, so they are stored reversed to keep the deque in
  // view order, with the current row on the last.
  rows_.assign(std::make_move_iterator(rows.rbegin()), std::make_move_iterator(rows.rend()));
  current_ = int(rows_.size()) - 1;
  return current_ >= 0;
}

bool RowWindow::next() {
  if (current_ < 0) return false;
  if (!fresh(true)) keepOnlyCurrent();
  if (current_ + 1 < int(rows_.size())) {
    ++current_;
    return true;
  }
  if (atEnd_) return false;
  const int limit = pageSize(true);
  // The next page is read from the back row onward, so the walk continues from that row's key.
  std::vector<Row> rows = source_->beyond(rows_.back(), true, limit);
  atEnd_ = int(rows.size()) < limit;
  if (rows.empty()) return false;
  for (Row &row : rows) rows_.push_back(std::move(row));
  ++current_;
  // Rows dropped from the front mean rows now exist before it, so atStart_ is cleared.
  while (current_ > maxPage_) {
    rows_.pop_front();
    --current_;
    atStart_ = false;
  }
  return true;
}

bool RowWindow::prior() {
  if (current_ < 0) return false;
  if (!fresh(true)) keepOnlyCurrent();
  if (current_ > 0) {
    --current_;
    return true;
  }
  if (atStart_) return false;
  const int limit = pageSize(false);
  std::vector<Row> rows = source_->beyond(rows_.front(), false, limit);
  atStart_ = int(rows.size()) < limit;
  if (rows.empty()) return false;
  for (Row &row : rows) rows_.push_front(std::move(row));
  // Rows arrive nearest first and each push_front puts the next one ahead, so the row just before
  // the old front lands at index rows.size() - 1.
  current_ = int(rows.size()) - 1;
  while (int(rows_.size()) - 1 - current_ > maxPage_) {
    rows_.pop_back();
    atEnd_ = false;
  }
  return true;
}

bool RowWindow::gotoId(qint64 id) {
  const DataVersion version = connection().dataVersion();
  checked_ = std::chrono::steady_clock::now();
  // Only rows read at the current data version may answer from memory.
  if (version == seen_) {
    for (int i = 0; i < int(rows_.size()); ++i) {
      if (rows_[size_t(i)].id == id) {
        current_ = i;
        return true;
      }
    }
  }
  std::optional<Row> row = source_->byId(id, true);
  if (!row) return false;
  seen_ = version;
  resetWalk();
  rows_.clear();
  rows_.push_back(std::move(*row));
  current_ = 0;
  atStart_ = atEnd_ = false;
  return true;
}

bool RowWindow::contains(qint64 id) {
  return source_->shows(id);
}

// Clearing the rows makes gotoId read the row; when the view no longer shows it, settleAfter
// places the cursor after near's place.
bool RowWindow::resync(const Row &near) {
  rows_.clear();
  current_ = -1;
  return gotoId(near.id) || settleAfter(near);
}

bool RowWindow::resyncWritten(qint64 id, const std::function<Row()> &stored) {
  // The row in the view is read as stored anyway: most writes stay in the view, and then
  // one read serves.
  rows_.clear();
  current_ = -1;
  // stored is called only when the row is not in the view.
  return gotoId(id) || settleAfter(stored());
}

bool RowWindow::resyncStored(const Row &row) {
  resetWalk();
  rows_.clear();
  current_ = -1;
  // The row was just written, so it exists: only a condition of the view can hide it.
  if (!source_->showsEveryRow() && !source_->shows(row.id)) return settleAfter(row);
  rows_.push_back(row);
  current_ = 0;
  atStart_ = atEnd_ = false;
  markRead();
  return true;
}

bool RowWindow::settleAfter(const Row &near) {
  // An empty near has no key to go on from, so the cursor goes to the last row.
  if (!near.isEmpty()) {
    std::vector<Row> rows = source_->beyond(near, true, firstPage_);
    if (!rows.empty()) {
      atStart_ = false;
      atEnd_ = int(rows.size()) < firstPage_;
      rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
      current_ = 0;
      return true;
    }
  }
  return last();
}

const Row *RowWindow::current() const {
  return current_ < 0 ? nullptr : &rows_[size_t(current_)];
}

void RowWindow::replaceCurrent(const Row &row) {
  if (current_ >= 0) rows_[size_t(current_)] = row;
}

// A row not held becomes the whole window, edges unknown; seen_ is left as it was.
void RowWindow::place(const Row &row) noexcept {
  for (int i = 0; i < int(rows_.size()); ++i) {
    if (rows_[size_t(i)].id == row.id) {
      current_ = i;
      return;
    }
  }
  resetWalk();
  rows_.clear();
  rows_.push_back(row);
  current_ = 0;
  atStart_ = atEnd_ = false;
}

int RowWindow::count() {
  const DataVersion version = connection().dataVersion();
  // The count is asked again only when the data version moved since it was taken.
  if (!count_ || version != countSeen_) {
    count_ = source_->count();
    countSeen_ = version;
  }
  return *count_;
}

int RowWindow::position() {
  const Row *row = current();
  // One-based: the rows before the current one, plus one; 0 with no current row.
  return row ? source_->countBefore(*row) + 1 : 0;
}

} // namespace quenda::db
