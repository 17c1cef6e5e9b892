#pragma once
#include "db/dataset_cursor.h"
#include "db/expr/expression.h"
#include "db/statement.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quenda::db {

class Connection;

// One term of the order a table is read in: an index key part, or the row identity last.
struct OrderTerm {
  QString sql;
  bool descending = false;
  int column = -1;  // where its value stands in Row::values
};

// Reads the rows of one table's view (a WHERE over bound values, in the order of an index)
// a page at a time, by keyset: each page starts after (or before) the key of a row already
// read, so a page costs one index seek whatever its place in the table, and nothing is
// read that is not shown.
//
// A page continuing from a key is read as a few pure index ranges, one after another: rows
// equal on the whole key with a greater identity, then rows equal on all but the last key
// part with a greater last part, and so on. Each is a plain range that SQLite serves from the
// index in order; NULL key values (SQLite sorts them first) get their own ranges so that no
// row is lost or repeated.
class TableRowSource {
public:
  // columns: the SELECT list after the identity (field columns, then extra key terms);
  // order: the key terms (identity excluded); view: the WHERE (may be empty).
  TableRowSource(Connection &connection, const QString &table, const QStringList &columns,
                 const QList<OrderTerm> &order, const expr::SqlFragment &view);

  Connection &connection() const { return connection_; }
  // Takes the values of a view of the same SQL (a detail following its master): the
  // statements and the plan check stay. False, changing nothing, when the SQL differs.
  bool retarget(const expr::SqlFragment &view);

  // The first (or, fromEnd, the last) rows of the view, in travel order.
  std::vector<Row> edge(bool fromEnd, int limit);
  // Up to limit rows after (forward) or before `from`, in travel order.
  std::vector<Row> beyond(const Row &from, bool forward, int limit);
  // The row with this identity; inView: only when the view shows it.
  std::optional<Row> byId(qint64 id, bool inView);
  // Whether the view shows the row with this identity (nothing is read of it).
  bool shows(qint64 id);
  // Whether the view shows every row of the table.
  bool showsEveryRow() const { return view_.sql.trimmed().isEmpty(); }
  // The first row in order that also meets condition.
  std::optional<Row> firstWhere(const expr::SqlFragment &condition);
  int count();
  int countBefore(const Row &row);
  // Whether SQLite must sort the view to read it in order (no index serves the order), so
  // every page costs a pass over the whole view: pages should then be large.
  bool sortsView();

private:
  struct Range {
    QString where;
    QVariantList params;
  };
  std::vector<Range> rangesBeyond(const Row &from, bool forward) const;
  QString orderBy(bool forward) const;
  QString whereClause(const QString &extra) const;
  Statement &statement(const QString &sql);
  // Binds the view's values, then extra ones, from the first parameter on; returns the index
  // of the next parameter.
  int bindView(Statement &statement, const QVariantList &extra = {}) const;
  void readRows(Statement &statement, std::vector<Row> &out, int limit);
  QVariant keyValue(const Row &row, int term) const;

  Connection &connection_;
  QString select_;  // SELECT ... FROM ...
  QString from_;    // FROM ...
  QList<OrderTerm> order_;
  expr::SqlFragment view_;
  int columnCount_;
  std::unordered_map<QString, Statement> statements_;  // never erased: pointers stay valid
  Statement *byIdStatements_[2] = {};                  // of byId(), by inView
  Statement *showsStatement_ = nullptr;
  std::optional<bool> sorts_;
};

} // namespace quenda::db
