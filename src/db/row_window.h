#pragma once
#include "db/dataset_cursor.h"
#include "db/connection.h"
#include "db/table_row_source.h"
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace quenda::db {

// A table's cursor: a small window of rows around the current one, read page by page from a
// TableRowSource. The first page is small (opening shows the first rows at once); pages
// grow while the walk keeps its direction, up to a bound, and rows far behind the walk are
// dropped, so memory stays flat however long the table is. When SQLite must sort the view
// anyway, every page costs the same pass, so pages start at the bound.
//
// Rows are served from the window only while the data version is the one they were read at:
// a search, a count or a jump asks each time; a walk (next, prior) asks at most every
// Connection::walkCheckInterval(), which keeps a walk as fast as the plain statement. When
// another workstation committed meanwhile, the walk goes on from the current row's key with
// rows read again.
class RowWindow : public DatasetCursor {
public:
  static constexpr int kFirstPage = 48;
  // The first page of a walk that goes on from a single row (after a jump, a post or another
  // workstation's commit): a rule stepping to a neighbour reads a few rows, not a screenful.
  static constexpr int kStepPage = 8;
  static constexpr int kMaxPage = 1024;
  // When SQLite sorts, each page costs the whole sort: read what a report walks in one go.
  static constexpr int kSortedPage = 4096;

  explicit RowWindow(std::unique_ptr<TableRowSource> source);

  bool first() override;
  bool last() override;
  bool next() override;
  bool prior() override;
  bool gotoId(qint64 id) override;
  bool contains(qint64 id) override;
  bool resync(const Row &near) override;
  bool resyncWritten(qint64 id, const std::function<Row()> &stored) override;
  bool resyncStored(const Row &row) override;
  const Row *current() const override;
  void replaceCurrent(const Row &row) override;
  void place(const Row &row) noexcept override;
  bool isFresh() override;
  int count() override;
  int position() override;

  TableRowSource &source() { return *source_; }
  // Shows the view of the same SQL with other values (see TableRowSource::retarget); the
  // rows held are dropped and first() or last() reads again, a few rows only: a detail
  // follows every move of its master, and most of its views are never walked.
  // False when the SQL differs.
  bool retarget(const expr::SqlFragment &view);

private:
  int pageSize(bool forward);
  // The page first() or last() reads.
  int edgePage();
  void resetWalk();
  // Whether the rows held are still current; walking: the answer of the last few ms will do.
  bool fresh(bool walking);
  // The rows about to be read from scratch are as of the data version now.
  void markRead();
  // Drops every row but the current one, which the walk goes on from.
  void keepOnlyCurrent();
  // With no rows held: positions on the row that follows near's place, or on the last row.
  bool settleAfter(const Row &near);
  Connection &connection() { return source_->connection(); }

  std::unique_ptr<TableRowSource> source_;
  std::deque<Row> rows_;
  int current_ = -1;
  bool atStart_ = false;  // no row before rows_.front()
  bool atEnd_ = false;    // no row after rows_.back()
  int firstPage_ = kFirstPage;
  int maxPage_ = kMaxPage;
  int streak_ = 0;
  bool lastForward_ = true;
  bool following_ = false;  // retargeted, not yet read
  std::optional<int> count_;
  DataVersion seen_;       // of the rows held
  DataVersion countSeen_;  // of count_
  std::chrono::steady_clock::time_point checked_;
};

} // namespace quenda::db
