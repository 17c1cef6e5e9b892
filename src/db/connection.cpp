#include "db/connection.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/deleted_rows.h"
#include "db/error_codes.h"
#include "db/record_locks.h"
#include "db/sqlite_error.h"
#include "db/statement_cache.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <sqlite3.h>

namespace quenda::db {
namespace {

QString withSeparator(const QString &folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

// File system types reached over the network: the mount source then names the server.
bool isNetworkFileSystem(const QString &type) {
  static const QStringList types = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),
                                    QStringLiteral("cifs"), QStringLiteral("smb3"),
                                    QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs")};
  return types.contains(type);
}

// /proc/self/mounts escapes blanks and such as octal "\040".
QString unescapeMountField(const QString &field) {
  QString out;
  for (int i = 0; i < field.size(); ++i) {
    if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// How many engine steps a statement makes between two asks of the interrupt check: some
// milliseconds of work, so the ask costs nothing next to it.
constexpr int kStepsBetweenChecks = 10000;

// The page cache of a write transaction, in KB. Changed pages beyond the cache are written to
// the file before the commit, which takes the file from every other workstation's readers
// until then and reads the pages again later: a bulk operation (an import, a recalculation of
// every exam) keeps its changes here. Pages are taken only as needed and given back after.
constexpr int kTransactionCacheKb = 64 * 1024;

// PRAGMAs that tell about the schema and change nothing, whatever their argument.
bool isDescribingPragma(const QString &name) {
  static const QStringList names = {QStringLiteral("table_info"),  QStringLiteral("table_xinfo"),
                                    QStringLiteral("table_list"),  QStringLiteral("index_list"),
                                    QStringLiteral("index_info"),  QStringLiteral("index_xinfo"),
                                    QStringLiteral("foreign_key_list"), QStringLiteral("database_list"),
                                    QStringLiteral("collation_list")};
  return names.contains(name, Qt::CaseInsensitive);
}

// PRAGMAs whose setting may be read (not given a value): the engine reads the first two.
bool isReadableSetting(const QString &name) {
  static const QStringList names = {QStringLiteral("data_version"), QStringLiteral("schema_version"),
                                    QStringLiteral("user_version"), QStringLiteral("page_size"),
                                    QStringLiteral("page_count")};
  return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection() {
  // Destruction must not throw; a failing close has nothing left to report to.
  try {
    disconnectDatabase();
  } catch (...) {
  }
}

void Connection::setPath(const QString &folder) {
  if (isConnected())
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("Cannot change the path of a connected database (%1)").arg(path_));
  path_ = withSeparator(folder);
}

void Connection::setServerType(const QString &type) {
  if (isConnected())
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("Cannot change the server type of a connected database (%1)").arg(path_));
  serverType_ = type;
}

void Connection::setBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds;
  if (db_) sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

QString Connection::connectionType() const { return isConnected() ? QStringLiteral("Local") : QString(); }

QString Connection::serverName() const {
  if (!isConnected()) return {};
  const QString folder = QFileInfo(path_).canonicalFilePath();
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  QString bestPoint, bestSource, bestType;
  if (mounts.open(QIODevice::ReadOnly)) {
    for (const QByteArray &line : mounts.readAll().split('\n')) {
      const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
      if (parts.size() < 3) continue;
      const QString point = unescapeMountField(parts[1]);
      const bool contains = folder == point || point == QLatin1String("/") ||
                            folder.startsWith(point + QLatin1Char('/'));
      if (contains && point.size() >= bestPoint.size()) {
        bestPoint = point;
        bestSource = unescapeMountField(parts[0]);
        bestType = parts[2];
      }
    }
  }
  if (isNetworkFileSystem(bestType)) return bestSource;
  return QSysInfo::machineHostName();
}

void Connection::connectDatabase() {
  if (isConnected()) return;
  if (serverType_.compare(QLatin1String("Local"), Qt::CaseInsensitive) != 0)
    throw DbError(ErrorCode::ConnectFailed,
                  QStringLiteral("Server type \"%1\" is not available; only \"Local\" databases can be connected (%2)")
                      .arg(serverType_, path_));
  if (path_.isEmpty())
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("No database folder set"));
  if (!QFileInfo(path_).isDir())
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("Database folder %1 does not exist").arg(path_));

  const QByteArray file = QFile::encodeName(path_ + databaseFileName());
  sqlite3 *db = nullptr;
  // A connection, like its datasets, belongs to one thread: SQLite need not lock its mutex
  // around every call (a row of seventy columns is some two hundred calls).
  int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("Cannot open the database in %1: %2").arg(path_, message));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyTimeoutMs_);
  db_ = db;
  setInterruptCheck(interruptCheck_);
  statements_ = std::make_shared<StatementCache>();
  try {
    // Check the file really is a database before anything else touches it.
    execScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"), {},
               QStringLiteral("Opening the database in ") + path_);
    locks_ = std::make_unique<RecordLocks>(path_);
    catalog_ = std::make_unique<Catalog>(*this);
    deletedRows_ = std::make_unique<DeletedRows>(*this);
    catalog_->ensureCatalog();
    audit_ = std::make_unique<AuditTrail>(*this);
    audit_->install();
    Statement cache = prepare(QStringLiteral("PRAGMA cache_size"));
    cacheSize_ = cache.step() ? cache.value(0).toInt() : -2000;
  } catch (const DbError &error) {
    audit_.reset();
    deletedRows_.reset();
    catalog_.reset();
    locks_.reset();
    statements_.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DbError(ErrorCode::ConnectFailed, error.message());
  }
  emit afterConnect();
}

void Connection::disconnectDatabase() {
  if (!isConnected()) return;
  emit beforeDisconnect();
  if (depth_ > 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
  }
  audit_.reset();
  deletedRows_.reset();
  catalog_.reset();
  locks_.reset();
  dataVersionQuery_ = Statement();
  statements_.reset();
  hiddenTable_ = nullptr;
  // close_v2 defers the close until statements still alive elsewhere are finalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  emit afterDisconnect();
}

void Connection::requireConnected() const {
  if (!isConnected())
    throw DbError(ErrorCode::NotConnected, QStringLiteral("Database %1 is not connected").arg(path_));
}

void Connection::attach(const QString &schemaName, const QString &folder) {
  requireConnected();
  if (inTransaction())
    throw DbError(ErrorCode::TransactionError, QStringLiteral("Cannot attach %1 inside a transaction").arg(folder));
  const QString dir = withSeparator(folder);
  if (!QFileInfo(dir).isDir())
    throw DbError(ErrorCode::ConnectFailed, QStringLiteral("Database folder %1 does not exist").arg(dir));
  exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schemaName)),
       {dir + databaseFileName()}, QStringLiteral("Attaching the database in ") + dir);
}

void Connection::detach(const QString &schemaName) {
  requireConnected();
  exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(schemaName)), {},
       QStringLiteral("Detaching database ") + schemaName);
}

void Connection::begin() {
  requireConnected();
  if (depth_ == 0) {
    try {
      exec(QStringLiteral("BEGIN IMMEDIATE"), {}, QStringLiteral("Starting a transaction"));
    } catch (const DbError &error) {
      // Another workstation's write transaction outlasted the busy timeout: to the user that
      // is a record locked by another user, tried again later like any other.
      if (error.code() != ErrorCode::DatabaseBusy) throw;
      throw DbError(ErrorCode::RecordLocked,
                    QStringLiteral("Record is locked by another user (the database in %1 is busy). Try again later.").arg(path_));
    }
    locks_->beginTransaction();
    enlargeCache();
  } else
    exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_), {}, QStringLiteral("Starting a nested transaction"));
  ++depth_;
}

void Connection::commit() {
  requireConnected();
  if (depth_ == 0) throw DbError(ErrorCode::TransactionError, QStringLiteral("Commit without a transaction"));
  if (depth_ == 1) {
    exec(QStringLiteral("COMMIT"), {}, QStringLiteral("Committing a transaction"));
    locks_->endTransaction();
    restoreCache();
  } else
    exec(QStringLiteral("RELEASE sp%1").arg(depth_ - 1), {}, QStringLiteral("Committing a nested transaction"));
  --depth_;
}

void Connection::rollback() {
  requireConnected();
  if (depth_ == 0) throw DbError(ErrorCode::TransactionError, QStringLiteral("Rollback without a transaction"));
  --depth_;
  if (depth_ == 0) {
    // SQLite may already have rolled back by itself (e.g. after a full disk); that is fine.
    // The locks go only once the rows are back as they were: a failing ROLLBACK leaves the
    // file's own locks held, so ours are kept too.
    if (sqlite3_get_autocommit(db_) == 0)
      exec(QStringLiteral("ROLLBACK"), {}, QStringLiteral("Rolling back a transaction"));
    locks_->endTransaction();
    restoreCache();
  } else {
    // ROLLBACK TO keeps the savepoint open; RELEASE ends it.
    exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth_), {}, QStringLiteral("Rolling back a nested transaction"));
    exec(QStringLiteral("RELEASE sp%1").arg(depth_), {}, QStringLiteral("Rolling back a nested transaction"));
  }
  ++rollbacks_;
  emit rolledBack();
}

// A connection given a cache size of its own keeps it.
void Connection::enlargeCache() {
  Statement size = prepare(QStringLiteral("PRAGMA cache_size"), QStringLiteral("Starting a transaction"));
  cacheEnlarged_ = size.step() && size.value(0).toInt() == cacheSize_;
  size.reset();
  if (cacheEnlarged_)
    exec(QStringLiteral("PRAGMA cache_size = %1").arg(-kTransactionCacheKb), {}, QStringLiteral("Starting a transaction"));
}

void Connection::restoreCache() noexcept {
  if (!cacheEnlarged_) return;
  cacheEnlarged_ = false;
  try {
    exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize_), {}, QStringLiteral("Ending a transaction"));
  } catch (const DbError &) {
    // The transaction has ended all the same; a larger cache costs memory only.
  }
}

DataVersion Connection::dataVersion() {
  requireConnected();
  if (!dataVersionQuery_.isValid())
    dataVersionQuery_ = prepare(QStringLiteral("PRAGMA data_version"), QStringLiteral("Reading the data version"));
  // Asking must not wait: a workstation that holds the file is still writing, and what it
  // writes counts once it has committed.
  sqlite3_stmt *query = dataVersionQuery_.handle();
  sqlite3_busy_timeout(db_, 0);
  if (sqlite3_step(query) == SQLITE_ROW) committed_ = sqlite3_column_int64(query, 0);
  sqlite3_reset(query);
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  return {committed_, sqlite3_total_changes64(db_), rollbacks_};
}

Statement Connection::prepare(const QString &sql, const QString &context) const {
  requireConnected();
  return Statement(db_, sql, context, statements_);
}

int Connection::exec(const QString &sql, const QVariantList &params, const QString &context) {
  Statement statement = prepare(sql, context);
  if (!params.isEmpty() || statement.parameterCount() > 0) statement.bindAll(params);
  return statement.exec();
}

void Connection::execScript(const QString &sql, const QVariantMap &params, const QString &context) {
  requireConnected();
  QByteArray text = sql.toUtf8();
  const char *tail = text.constData();
  const char *end = tail + text.size();
  while (tail < end) {
    sqlite3_stmt *raw = nullptr;
    const char *next = nullptr;
    const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &raw, &next);
    const QString piece = QString::fromUtf8(tail, int((next ? next : end) - tail)).trimmed();
    if (rc != SQLITE_OK) {
      sqlite3_finalize(raw);
      throw sqliteError(db_, rc, context, piece);
    }
    tail = next;
    if (!raw) continue;  // blanks or a comment after the last ';'
    sqlite3_finalize(raw);
    Statement statement(db_, piece, context);
    for (int i = 1; i <= statement.parameterCount(); ++i) {
      const QString name = statement.parameterName(i);
      bool found = false;
      for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
          statement.bind(i, it.value());
          found = true;
          break;
        }
      }
      if (!found)
        throw DbError(ErrorCode::ParameterError,
                      QStringLiteral("No value for parameter %1%2").arg(name, context.isEmpty() ? QString() : QStringLiteral(" in ") + context));
    }
    statement.exec();
  }
}

void Connection::setInterruptCheck(std::function<bool()> check) {
  interruptCheck_ = std::move(check);
  if (!db_) return;
  if (!interruptCheck_) {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    return;
  }
  // Any non-zero answer makes SQLite stop the statement with SQLITE_INTERRUPT.
  const auto ask = [](void *self) -> int { return static_cast<Connection *>(self)->interruptCheck_() ? 1 : 0; };
  sqlite3_progress_handler(db_, kStepsBetweenChecks, ask, this);
}

void Connection::setQueryOnly(std::function<bool(const QString &table)> hiddenTable) {
  requireConnected();
  // query_only holds even for a statement the authorizer would let through.
  exec(QStringLiteral("PRAGMA query_only = ON"), {}, QStringLiteral("Making the connection read-only"));
  hiddenTable_ = std::move(hiddenTable);
  const auto authorize = [](void *self, int action, const char *arg1, const char *arg2, const char *,
                            const char *) -> int {
    const auto &hidden = static_cast<Connection *>(self)->hiddenTable_;
    const QString name = QString::fromUtf8(arg1);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_READ:
      return hidden && hidden(name) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      return isDescribingPragma(name) || (arg2 == nullptr && isReadableSetting(name)) ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;  // writes, transactions, ATTACH and DETACH, schema changes
    }
  };
  sqlite3_set_authorizer(db_, authorize, this);
  // The authorizer judges a statement when it is prepared: none prepared before may be reused.
  statements_ = std::make_shared<StatementCache>();
}

qint64 Connection::lastInsertRowId() const {
  requireConnected();
  return sqlite3_last_insert_rowid(db_);
}

void Connection::compact() {
  requireConnected();
  if (inTransaction())
    throw DbError(ErrorCode::TransactionError, QStringLiteral("Cannot compact %1 inside a transaction").arg(path_));
  exec(QStringLiteral("VACUUM"), {}, QStringLiteral("Compacting the database in ") + path_);
}

Catalog &Connection::catalog() {
  requireConnected();
  return *catalog_;
}

RecordLocks &Connection::locks() {
  requireConnected();
  return *locks_;
}

DeletedRows &Connection::deletedRows() {
  requireConnected();
  return *deletedRows_;
}

AuditTrail &Connection::audit() {
  requireConnected();
  return *audit_;
}

} // namespace quenda::db
