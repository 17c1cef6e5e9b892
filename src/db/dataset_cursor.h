#pragma once
#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QtGlobal>
#include <functional>

struct sqlite3_stmt;

namespace quenda::db {

// One row as read from storage: its stable identity and its column values in stored form
// (null, qint64, double, QString or QByteArray), packed into one buffer as SQLite returned
// them. A window holds a thousand rows or so and a walk reads many more than it shows, so a
// row costs one allocation and a column becomes a QVariant only when a field is read.
class Row {
public:
  Row() = default;
  explicit Row(qint64 rowId) : id(rowId) {}

  qint64 id = 0;

  int size() const;
  bool isEmpty() const { return size() == 0; }
  QVariant value(int column) const;
  bool isNull(int column) const;

  // A row of `count` columns: where `written` is set, the next of `values` (stored forms:
  // null, integers, double, QString, QByteArray); elsewhere the column of `before`, or null
  // without it.
  static Row written(qint64 rowId, int count, const QBitArray &written, const QVariantList &values,
                     const Row *before);

  // Appends the given columns of the statement's current row (only on an empty row).
  void read(sqlite3_stmt *statement, const QList<int> &columns);
  void read(sqlite3_stmt *statement, int firstColumn, int count);

private:
  // [count][offset of each column, and the end] then per column a type byte and its bytes.
  QByteArray data_;
};

// Where a dataset is in its rows. Tables page through an index, queries walk the rows they
// hold; the dataset's state machine, events and fields sit above this and do not care which.
class DatasetCursor {
public:
  virtual ~DatasetCursor() = default;

  // Each returns false when there is no row to go to; the position is then unchanged
  // (first/last: the cursor is empty).
  virtual bool first() = 0;
  virtual bool last() = 0;
  virtual bool next() = 0;
  virtual bool prior() = 0;
  // Positions on the row with this identity when it is one of the cursor's rows.
  virtual bool gotoId(qint64 id) = 0;
  // Whether the row with this identity is one of the cursor's rows (without moving).
  virtual bool contains(qint64 id) = 0;
  // Forgets what was read; positions on the row with the identity of `near`, or on the row
  // that now follows its place, or on the last row. False when no row is left.
  virtual bool resync(const Row &near) = 0;
  // resync() after a write of the row with this identity: stored() reads that row as stored
  // and is asked only when the row itself is not one of the cursor's rows.
  virtual bool resyncWritten(qint64 /*id*/, const std::function<Row()> &stored) { return resync(stored()); }
  // resync() to a row just written, given as stored.
  virtual bool resyncStored(const Row &row) { return resync(row); }

  // The current row; null when the cursor has no rows.
  virtual const Row *current() const = 0;
  // Replaces the current row's values after a re-read.
  virtual void replaceCurrent(const Row &row) = 0;
  // Makes row (read earlier) the current one without reading anything, so it cannot fail:
  // the rows around it are read when the cursor next moves.
  virtual void place(const Row &row) noexcept = 0;

  // False when the data changed since the rows were read (another workstation committed,
  // this connection changed rows elsewhere, a rollback): resync reads them again.
  virtual bool isFresh() { return true; }

  virtual int count() = 0;
  // 1-based position of the current row.
  virtual int position() = 0;
};

} // namespace quenda::db
