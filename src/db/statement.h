#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace quenda::db {

class StatementCache;

// One prepared SQL statement (RAII over sqlite3_stmt). Failures throw DbError naming the
// context given at preparation (e.g. "update of table COMPONENTS").
//
// Bound values: null QVariant -> NULL, bool -> 0/1, integers -> INTEGER, double -> REAL,
// QString -> TEXT, QByteArray -> BLOB, QDate -> 'YYYY-MM-DD', QTime -> 'HH:MM:SS.zzz',
// QDateTime -> 'YYYY-MM-DD HH:MM:SS.zzz' (the date and time as given, no zone conversion),
// quenda::Decimal -> INTEGER when whole, else REAL. Anything else is refused.
// Column values come back as stored: null, qint64, double, QString or QByteArray; use
// value_codec.h to turn them into the field's program type.
class Statement {
public:
  Statement() = default;
  Statement(sqlite3 *db, const QString &sql, const QString &context = {});
  // Takes an idle statement of the same text from cache when there is one, and gives the
  // statement back to it when done (while the cache lives).
  Statement(sqlite3 *db, const QString &sql, const QString &context,
            const std::shared_ptr<StatementCache> &cache);
  Statement(Statement &&other) noexcept;
  Statement &operator=(Statement &&other) noexcept;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  ~Statement();

  bool isValid() const { return stmt_ != nullptr; }
  QString sql() const { return sql_; }
  QString context() const { return context_; }

  // Parameters are numbered from 1 as in SQLite. Names are given without their ':', '@' or
  // '$' prefix and matched without regard to case.
  int parameterCount() const;
  QString parameterName(int index) const;
  int parameterIndex(const QString &name) const;  // 0 when the statement has no such parameter
  void bind(int index, const QVariant &value);
  void bind(const QString &name, const QVariant &value);  // unknown name: DbError ParameterError
  void bindAll(const QVariantList &values);               // positional, count must match
  void clearBindings();

  // Runs one step: true when a row is available, false when the statement is done.
  bool step();
  // Runs to completion and resets; returns the number of rows changed.
  int exec();
  void reset();

  int columnCount() const;
  QString columnName(int column) const;
  QVariant value(int column) const;
  bool isNull(int column) const;
  // The table and column a result column comes from, when it is a plain column reference
  // (empty otherwise). Lets a query decode values with the catalog's field definitions.
  QString originTable(int column) const;
  QString originColumn(int column) const;

  // Whether the statement only reads (SELECT and friends).
  bool isReadOnly() const;
  // Whether nothing but blanks, comments and ';' follows the first statement of sql().
  bool isSingleStatement() const;
  // The text of that first statement, with the ';' ending it when there is one.
  QString firstStatementSql() const;

  sqlite3_stmt *handle() const { return stmt_; }

private:
  [[noreturn]] void fail(int rc, const QString &operation) const;
  void prepare();
  void release() noexcept;

  sqlite3 *db_ = nullptr;
  sqlite3_stmt *stmt_ = nullptr;
  QString sql_;
  QString context_;
  std::weak_ptr<StatementCache> cache_;
};

} // namespace quenda::db
