/*
 * Wraps one prepared SQLite statement: it is prepared, or taken from a shared cache, then bound
 * with QVariants by index or by name, stepped, and read column by column as QVariants. On
 * destruction or move-assignment the compiled statement goes back to the cache, or is finalized
 * when the cache is gone, as the cache is held weakly. A moved-from statement holds no handle.
 * Every failure becomes a DbError through sqliteError, naming context_ and carrying sql_.
 */
#include "db/statement.h"
#include "base/decimal.h"
#include "db/error_codes.h"
#include "db/sqlite_error.h"
#include "db/statement_cache.h"
#include "db/stored_time.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace quenda::db {
Statement::Statement(sqlite3 *db, const QString &sql, const QString &context)
    : db_(db), sql_(sql), context_(context) {
  prepare();
}

Statement::Statement(sqlite3 *db, const QString &sql, const QString &context,
                     const std::shared_ptr<StatementCache> &cache)
    : db_(db), sql_(sql), context_(context), cache_(cache) {
  // A statement is prepared only when the cache gives none for this SQL.
  if (db && cache) stmt_ = cache->take(sql);
  if (!stmt_) prepare();
}

void Statement::prepare() {
  if (!db_)
    throw DbError(ErrorCode::NotConnected, context_.isEmpty() ? QStringLiteral("Database not connected")
                                                              : context_ + QStringLiteral(": database not connected"));
  const QByteArray text = sql_.toUtf8();
  // sqlite3_prepare_v2 compiles only the first statement of sql_; isSingleStatement looks at the
  // rest.
  const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    // The handle is cleared before the throw, so release finds nothing to finalize.
    stmt_ = nullptr;
    throw sqliteError(db_, rc, context_, sql_);
  }
  // SQL of blanks or comments only compiles with SQLITE_OK and gives no statement.
  if (!stmt_)
    throw DbError(ErrorCode::SqlError, (context_.isEmpty() ? QString() : context_ + QStringLiteral(": ")) +
                                           QStringLiteral("empty SQL statement"));
}

void Statement::release() noexcept {
  if (!stmt_) return;
  // A cache that no longer exists locks to null, and the statement is finalized instead.
  if (const std::shared_ptr<StatementCache> cache = cache_.lock()) {
    try {
      cache->give(sql_, stmt_);
    } catch (...) {
      sqlite3_finalize(stmt_);  // no memory to keep it: prepare it again next time
    }
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

Statement::Statement(Statement &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)), context_(std::move(other.context_)), cache_(std::move(other.cache_)) {}

Statement &Statement::operator=(Statement &&other) noexcept {
  if (this != &other) {
    // This statement's own handle is given back before it takes the other's.
    release();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    sql_ = std::move(other.sql_);
    context_ = std::move(other.context_);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Statement::~Statement() { release(); }

void Statement::fail(int rc, const QString &operation) const {
  QString context = context_;
  if (context.isEmpty()) context = operation;
  throw sqliteError(db_, rc, context, sql_);
}

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

QString Statement::parameterName(int index) const {
  const char *name = sqlite3_bind_parameter_name(stmt_, index);
  if (!name) return {};
  QString text = QString::fromUtf8(name);
  return text.isEmpty() ? text : text.mid(1);  // drop ':', '@', '$' or '?'
}

// Names are compared without their prefix and case-insensitively; 0 means not found, as SQLite
// counts parameters from 1.
int Statement::parameterIndex(const QString &name) const {
  const int count = parameterCount();
  for (int i = 1; i <= count; ++i)
    if (parameterName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return 0;
}

void Statement::bind(int index, const QVariant &value) {
  int rc = SQLITE_OK;
  if (value.isNull() || !value.isValid()) {
    rc = sqlite3_bind_null(stmt_, index);
  } else {
    switch (value.typeId()) {
    case QMetaType::Bool:
      // Booleans are stored as the integers 0 and 1.
      rc = sqlite3_bind_int64(stmt_, index, value.toBool() ? 1 : 0);
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
      break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      // An unsigned value above the qint64 maximum, for example 2^63, is refused rather than
      // stored as a negative number.
      if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        throw DbError(ErrorCode::ParameterError,
                      QStringLiteral("Parameter %1 of %2 is out of range").arg(index).arg(context_));
      rc = sqlite3_bind_int64(stmt_, index, qint64(value.toULongLong()));
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      rc = sqlite3_bind_double(stmt_, index, value.toDouble());
      break;
    case QMetaType::QString: {
      const QByteArray text = value.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local buffer dies at the end of this
      // case.
      rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QDate:
      // Dates and times are stored as text, bound through the QString case.
      return bind(index, storedDateText(value.toDate()));
    case QMetaType::QTime:
      return bind(index, storedTimeText(value.toTime()));
    case QMetaType::QDateTime:
      return bind(index, storedTimestampText(value.toDateTime()));
    default:
      if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        const Decimal whole = Decimal::parse(d.toString(0));
        // A whole Decimal whose text has at most 18 characters fits in qint64 and is stored as an
        // integer: 12.00 binds 12, 0.5 binds a double.
        if (whole == d && d.toString(0).size() <= 18)
          rc = sqlite3_bind_int64(stmt_, index, d.toString(0).toLongLong());
        else
          rc = sqlite3_bind_double(stmt_, index, d.toDouble());
        break;
      }
      throw DbError(ErrorCode::ParameterError,
                    QStringLiteral("Parameter %1%2: values of type %3 cannot be stored")
                        .arg(parameterName(index).isEmpty() ? QString::number(index) : parameterName(index),
                             context_.isEmpty() ? QString() : QStringLiteral(" of ") + context_,
                             QString::fromUtf8(value.typeName())));
    }
  }
  if (rc != SQLITE_OK) fail(rc, QStringLiteral("binding a parameter"));
}

void Statement::bind(const QString &name, const QVariant &value) {
  const int index = parameterIndex(name);
  if (index == 0)
    throw DbError(ErrorCode::ParameterError,
                  QStringLiteral("Unknown parameter %1%2").arg(name, context_.isEmpty() ? QString() : QStringLiteral(" in ") + context_));
  bind(index, value);
}

void Statement::bindAll(const QVariantList &values) {
  // The number of values must equal the number of parameters exactly.
  if (values.size() != parameterCount())
    throw DbError(ErrorCode::ParameterError,
                  QStringLiteral("%1 values given for %2 parameters%3")
                      .arg(values.size())
                      .arg(parameterCount())
                      .arg(context_.isEmpty() ? QString() : QStringLiteral(" in ") + context_));
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

void Statement::clearBindings() { sqlite3_clear_bindings(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The step failed: reset so the statement can be used again, keeping the error for the text.
  const DbError error = sqliteError(db_, sqlite3_extended_errcode(db_), context_, sql_);
  sqlite3_reset(stmt_);
  throw error;
}

int Statement::exec() {
  while (step()) {
  }
  // Read before the reset: the rows changed by the last insert, update or delete completed on this
  // connection.
  const int changed = sqlite3_changes(db_);
  reset();
  return changed;
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const {
  return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant Statement::value(int column) const {
  // The stored value's type decides the QVariant type, whatever the column's declared type;
  // integers always come back as qint64.
  switch (sqlite3_column_type(stmt_, column)) {
  case SQLITE_INTEGER:
    return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
  case SQLITE_FLOAT:
    return QVariant(sqlite3_column_double(stmt_, column));
  case SQLITE_TEXT:
    return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                                      sqlite3_column_bytes(stmt_, column)));
  case SQLITE_BLOB: {
    const void *data = sqlite3_column_blob(stmt_, column);
    return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt_, column)));
  }
  default:
    // SQL NULL becomes an invalid QVariant.
    return QVariant();
  }
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QString Statement::originTable(int column) const {
  const char *name = sqlite3_column_table_name(stmt_, column);
  // Empty when the column is an expression rather than a table column.
  return name ? QString::fromUtf8(name) : QString();
}

QString Statement::originColumn(int column) const {
  const char *name = sqlite3_column_origin_name(stmt_, column);
  return name ? QString::fromUtf8(name) : QString();
}

bool Statement::isReadOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

bool Statement::isSingleStatement() const {
  const QByteArray text = sql_.toUtf8();
  // sqlite3_sql holds just the first statement's text, so its length marks where the rest of sql_
  // begins.
  const char *tail = text.constData() + qstrlen(sqlite3_sql(stmt_));
  const char *end = text.constData() + text.size();
  // What follows is compiled as SQLite splits it: blanks, comments and ';' compile to nothing.
  while (tail < end) {
    sqlite3_stmt *next = nullptr;
    const char *after = nullptr;
    const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &next, &after);
    sqlite3_finalize(next);
    // A rest that compiles to a statement, fails, or does not advance means more than one
    // statement: "SELECT 1; SELECT 2" stops at the second.
    if (rc != SQLITE_OK || next || !after || after <= tail) return false;
    tail = after;
  }
  return true;
}

QString Statement::firstStatementSql() const { return QString::fromUtf8(sqlite3_sql(stmt_)); }

} // namespace quenda::db
