/*
 * Builds the SQL for paging through one table's view and runs it against SQLite. Each query is
 * prepared once per distinct SQL text and kept in statements_, so repeated reads only rebind
 * parameters. The view's values are bound first and the values for the page's position come after
 * them. Rows come back as their identity in column 0 followed by the chosen columns. Whether the
 * view needs a sort is found out once by sortsView(), and that answer then shapes both the ORDER
 * BY and the LIMIT of every page.
 */
#include "db/table_row_source.h"
#include "db/catalog.h"
#include "db/connection.h"
#include <sqlite3.h>

namespace quenda::db {
namespace {

// Resets a statement however its reading ends, so no read transaction stays open between
// pages (it would hold up other workstations' writes).
struct ResetGuard {
  Statement &statement;
  // Runs when the guard leaves scope, including when step() or a bind throws, so the statement is
  // always released.
  ~ResetGuard() { statement.reset(); }
};

QString rowIdColumn() { return quoteIdentifier(QString::fromLatin1(kRowIdColumn)); }

} // namespace

TableRowSource::TableRowSource(Connection &connection, const QString &table,
                               const QStringList &columns, const QList<OrderTerm> &order,
                               const expr::SqlFragment &view)
    : connection_(connection), order_(order), view_(view), columnCount_(int(columns.size())) {
  // The identity is column 0 of every row read here; readRows relies on this and reads the field
  // columns from column 1 on.
  select_ = QStringLiteral("SELECT ") + rowIdColumn();
  if (!columns.isEmpty()) select_ += QStringLiteral(", ") + columns.join(QStringLiteral(", "));
  from_ = QStringLiteral(" FROM ") + quoteIdentifier(table);
  select_ += from_;
}

bool TableRowSource::retarget(const expr::SqlFragment &view) {
  // Prepared statements are keyed by SQL text, so keeping them is valid only when the SQL stays
  // the same and just the bound values change.
  if (view.sql != view_.sql) return false;
  view_.params = view.params;
  return true;
}

QString TableRowSource::orderBy(bool forward) const {
  // Once SQLite has chosen to sort the view, a LIMIT must not tempt it into walking the order
  // index over every row instead: a unary "+" keeps the terms from matching that index.
  const QString prefix = sorts_.value_or(false) ? QStringLiteral("+") : QString();
  QStringList terms;
  for (const OrderTerm &term : order_)
    terms << prefix + (term.descending != !forward ? term.sql + QStringLiteral(" DESC") : term.sql);
  const QString id = rowIdColumn();
  // The identity comes last, so rows with equal keys still have one fixed order, and keyset paging
  // needs that order.
  terms << (forward ? id : id + QStringLiteral(" DESC"));
  return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString TableRowSource::whereClause(const QString &extra) const {
  QStringList parts;
  // The view goes in parentheses so that an OR inside it cannot absorb the extra condition joined
  // with AND.
  if (!view_.sql.trimmed().isEmpty()) parts << QLatin1Char('(') + view_.sql + QLatin1Char(')');
  if (!extra.isEmpty()) parts << extra;
  return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// std::unordered_map keeps references to its elements valid across inserts, so callers may hold
// the returned reference.
Statement &TableRowSource::statement(const QString &sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end())
    found = statements_.emplace(sql, connection_.prepare(sql, QStringLiteral("reading the table"))).first;
  return found->second;
}

// Clearing first keeps values bound for an earlier use of this cached statement from leaking into
// this one.
int TableRowSource::bindView(Statement &statement, const QVariantList &extra) const {
  statement.clearBindings();
  int index = 1;
  for (const QVariant &value : view_.params) statement.bind(index++, value);
  for (const QVariant &value : extra) statement.bind(index++, value);
  return index;
}

QVariant TableRowSource::keyValue(const Row &row, int term) const {
  return row.value(order_.at(term).column);
}

void TableRowSource::readRows(Statement &statement, std::vector<Row> &out, int limit) {
  ResetGuard guard{statement};
  sqlite3_stmt *handle = statement.handle();
  while (int(out.size()) < limit && statement.step()) {
    // The row is built from the identity; then columnCount_ values are read from column 1 on.
    out.emplace_back(sqlite3_column_int64(handle, 0));
    out.back().read(handle, 1, columnCount_);
  }
}

std::vector<Row> TableRowSource::edge(bool fromEnd, int limit) {
  // A sorting plan sorts the whole view whatever the LIMIT; without one SQLite sorts plainly
  // instead of keeping a bounded heap, and reading simply stops after the page.
  const bool sorts = sorts_.value_or(false);
  Statement &query = statement(select_ + whereClause({}) + orderBy(!fromEnd) +
                               (sorts ? QString() : QStringLiteral(" LIMIT ?")));
  const int index = bindView(query);
  // The LIMIT placeholder is the last parameter, right after the view's values.
  if (!sorts) query.bind(index, limit);
  std::vector<Row> rows;
  readRows(query, rows, limit);
  return rows;
}

// Lists the ranges in travel order, nearest first. Example with order (A, B), both ascending, and
// a row A=5, B=7, id 42, going forward: "A = ? AND B = ? AND id > 42", then "A = ? AND B > 7",
// then "A > 5". Together the ranges cover every row past the given one exactly once.
std::vector<TableRowSource::Range> TableRowSource::rangesBeyond(const Row &from, bool forward) const {
  std::vector<Range> ranges;
  const int n = int(order_.size());
  for (int k = n; k >= 0; --k) {
    QStringList prefix;
    QVariantList params;
    for (int i = 0; i < k; ++i) {
      const QVariant value = keyValue(from, i);
      if (value.isNull()) {
        prefix << order_[i].sql + QStringLiteral(" IS NULL");
      } else {
        prefix << order_[i].sql + QStringLiteral(" = ?");
        params << value;
      }
    }
    auto add = [&](const QString &condition, const QVariantList &extra) {
      QStringList parts = prefix;
      parts << condition;
      ranges.push_back({parts.join(QStringLiteral(" AND ")), params + extra});
    };
    // The whole key is equal, so only the identity can decide, and the identity is never NULL.
    if (k == n) {
      add(rowIdColumn() + (forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?")),
          {from.id});
      continue;
    }
    const OrderTerm &term = order_[k];
    const QVariant value = keyValue(from, k);
    // NULL sorts before every value: travelling towards greater keys it is passed already,
    // travelling towards smaller ones it comes last.
    if (forward != term.descending) {
      // Going forward from a NULL key part, every non-NULL value still lies ahead at this level.
      if (value.isNull())
        add(term.sql + QStringLiteral(" IS NOT NULL"), {});
      else
        add(term.sql + QStringLiteral(" > ?"), {value});
    } else if (!value.isNull()) {
      add(term.sql + QStringLiteral(" < ?"), {value});
      add(term.sql + QStringLiteral(" IS NULL"), {});
    }
  }
  return ranges;
}

std::vector<Row> TableRowSource::beyond(const Row &from, bool forward, int limit) {
  std::vector<Row> rows;
  const QString order = orderBy(forward);
  // Each range is read only as far as the rows still missing from the page, and later ranges are
  // skipped once the page is full.
  for (const Range &range : rangesBeyond(from, forward)) {
    if (int(rows.size()) >= limit) break;
    Statement &query = statement(select_ + whereClause(range.where) + order + QStringLiteral(" LIMIT ?"));
    // The range's values follow the view's values, and the remaining row count is bound last as
    // the LIMIT.
    query.bind(bindView(query, range.params), limit - int(rows.size()));
    readRows(query, rows, limit);
  }
  return rows;
}

std::optional<Row> TableRowSource::byId(qint64 id, bool inView) {
  // Rules read single rows all the time: the statement is looked up once.
  Statement *&cached = byIdStatements_[inView ? 1 : 0];
  if (!cached) {
    const QString idTest = rowIdColumn() + QStringLiteral(" = ?");
    cached = &statement(select_ + (inView ? whereClause(idTest) : QStringLiteral(" WHERE ") + idTest));
  }
  Statement &query = *cached;
  // Without the view, the identity is the only parameter, at index 1.
  query.bind(inView ? bindView(query) : 1, id);
  std::vector<Row> rows;
  readRows(query, rows, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// Selects only a constant, so the row's columns are never read.
bool TableRowSource::shows(qint64 id) {
  if (!showsStatement_)
    showsStatement_ = &statement(QStringLiteral("SELECT 1") + from_ + whereClause(rowIdColumn() + QStringLiteral(" = ?")));
  Statement &query = *showsStatement_;
  query.bind(bindView(query), id);
  ResetGuard guard{query};
  return query.step();
}

// Ordered like the view and limited to one row, so the result is the first match in the current
// index order.
std::optional<Row> TableRowSource::firstWhere(const expr::SqlFragment &condition) {
  Statement &query = statement(select_ + whereClause(QLatin1Char('(') + condition.sql + QLatin1Char(')')) +
                               orderBy(true) + QStringLiteral(" LIMIT 1"));
  bindView(query, condition.params);
  std::vector<Row> rows;
  readRows(query, rows, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

int TableRowSource::count() {
  // No row is read when the step fails, and the count then reads as 0.
  Statement &query = statement(QStringLiteral("SELECT COUNT(*)") + from_ + whereClause({}));
  bindView(query);
  ResetGuard guard{query};
  return query.step() ? query.value(0).toInt() : 0;
}

// The ranges before a row are disjoint and together hold every row that precedes it, so the sum is
// the row's zero-based position in the view.
int TableRowSource::countBefore(const Row &row) {
  int total = 0;
  for (const Range &range : rangesBeyond(row, false)) {
    Statement &query = statement(QStringLiteral("SELECT COUNT(*)") + from_ + whereClause(range.where));
    bindView(query, range.params);
    ResetGuard guard{query};
    if (query.step()) total += query.value(0).toInt();
  }
  return total;
}

bool TableRowSource::sortsView() {
  if (sorts_) return *sorts_;
  // A one-off statement that is not kept in statements_. Because sorts_ is still empty here,
  // orderBy adds no "+" prefix.
  Statement plan = connection_.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + select_ +
                                           whereClause({}) + orderBy(true),
                                       QStringLiteral("planning the table view"));
  bindView(plan);
  bool sorts = false;
  // SQLite's query plan lists its steps with their text in column 3; a temporary B-tree step means
  // the planner sorts instead of reading an index in order.
  while (plan.step())
    sorts = sorts || plan.value(3).toString().contains(QLatin1String("TEMP B-TREE FOR"));
  plan.reset();
  sorts_ = sorts;
  return sorts;
}

} // namespace quenda::db
