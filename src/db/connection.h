#pragma once
#include "db/statement.h"
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

struct sqlite3;

namespace quenda::db {

class AuditTrail;
class Catalog;
class RecordLocks;
class DeletedRows;
class StatementCache;

// What the rows a dataset read depend on: it moves with another connection's commit, with a
// change made through this connection, and with a rollback.
struct DataVersion {
  qint64 committed = -1;  // SQLite's data_version: commits of other connections
  qint64 changes = 0;     // rows changed through this connection
  quint64 rollbacks = 0;
  bool operator==(const DataVersion &) const = default;
};

// A connection to one database. A database is a folder: it holds one SQLite file
// (databaseFileName(), plus SQLite's journal while a transaction runs) and one lock file
// (lockFileName()) for record and table locks shared between processes and workstations.
//
// The file is used with journal_mode=DELETE (never WAL: the folder may be on a network share),
// synchronous=FULL and a busy timeout, so a crash in the middle of a transaction leaves all or
// nothing.
class Connection : public QObject {
  Q_OBJECT
public:
  static constexpr int kBusyTimeoutMs = 5000;
  static QString databaseFileName() { return QStringLiteral("quenda.db"); }
  static QString lockFileName() { return QStringLiteral("quenda.lck"); }

  explicit Connection(QObject *parent = nullptr);
  ~Connection() override;

  // The folder; may be set only while disconnected. Stored with a trailing separator.
  void setPath(const QString &folder);
  QString path() const { return path_; }

  // "Local" (the default) works on the folder directly. "Remote" is reserved for a database
  // server; connecting with it is refused with a clear error until that backend exists.
  void setServerType(const QString &type);
  QString serverType() const { return serverType_; }

  // "Local" while connected with the local server type; empty while disconnected.
  QString connectionType() const;
  // Where the folder physically lives: the network source of the file system holding it
  // (e.g. "//fileserver/share" or "server:/export") or this machine's host name for a local
  // disk. Empty while disconnected.
  QString serverName() const;

  // Opens the folder's database (creating the file in an existing folder when missing) and
  // its lock file; emits afterConnect. A missing folder gives DbError ConnectFailed.
  void connectDatabase();
  // Closes the database and the lock file (releasing all locks); emits beforeDisconnect and
  // afterDisconnect. An open transaction is rolled back. Statements still held elsewhere stay
  // valid objects but must not be stepped; the file closes when the last of them is
  // destroyed. Does nothing when not connected.
  void disconnectDatabase();
  bool isConnected() const { return db_ != nullptr; }
  // How long a statement waits for another workstation's transaction before it fails
  // (kBusyTimeoutMs unless set; kept across reconnects).
  void setBusyTimeout(int milliseconds);
  int busyTimeout() const { return busyTimeoutMs_; }

  // Makes another folder's database visible in SQL as schemaName.table. Not inside a
  // transaction (SQLite refuses it there).
  void attach(const QString &schemaName, const QString &folder);
  void detach(const QString &schemaName);

  // Transactions nest: the outermost begin() starts an immediate transaction, inner ones a
  // savepoint; commit()/rollback() end the innermost one. Prefer the Transaction guard.
  // Record locks released inside a transaction are held until the outermost one ends, so no
  // other workstation edits a row whose change is not committed yet. A rollback (also of a
  // savepoint) tells the open datasets, which read their rows again.
  //
  // The outermost transaction holds every other workstation's writes (they wait up to
  // kBusyTimeoutMs, then meet a "record locked"): keep transactions to the rows of one
  // operation.
  void begin();
  void commit();
  void rollback();
  int transactionDepth() const { return depth_; }
  // How many rollbacks this connection has made.
  quint64 rollbackCount() const { return rollbacks_; }
  bool inTransaction() const { return depth_ > 0; }

  // The current data version: one cheap PRAGMA, never waiting. While another workstation is
  // in the middle of its commit the last committed state still counts.
  DataVersion dataVersion();
  // How long a dataset walking its rows (next, prior) keeps serving rows it read without
  // asking for the data version again; searches, counts and re-reads always ask.
  static constexpr int kWalkCheckMs = 50;
  void setWalkCheckInterval(int milliseconds) { walkCheckMs_ = milliseconds; }
  int walkCheckInterval() const { return walkCheckMs_; }

  // One SQL statement. context names the operation in error texts. Statements are reused by
  // text: preparing the same SQL again finds the one prepared before, once it is done.
  Statement prepare(const QString &sql, const QString &context = {}) const;
  // Runs one statement with positional values; returns the number of rows changed.
  int exec(const QString &sql, const QVariantList &params = {}, const QString &context = {});
  // Runs every statement of a script in turn (separated by ';'), binding each statement's
  // named parameters from params (names without prefix, matched without regard to case).
  // Statements returning rows are stepped through and their rows discarded.
  void execScript(const QString &sql, const QVariantMap &params = {}, const QString &context = {});
  // While set, a running statement of this connection asks check every few thousand engine
  // steps; true stops it: its step fails with DbError Interrupted (an open transaction stays
  // open, only the statement's own changes undone). Kept across reconnects; a null check
  // removes it.
  void setInterruptCheck(std::function<bool()> check);
  // From now until it disconnects the connection only reads, for SQL that users write
  // (reports): a statement that would write, begin a transaction, attach or detach fails when
  // prepared, as does every PRAGMA but those that only describe (table_info and the like) and
  // the reading of a table for which hiddenTable(name) is true.
  void setQueryOnly(std::function<bool(const QString &table)> hiddenTable = {});

  // The identity of the last inserted row.
  qint64 lastInsertRowId() const;
  // Rebuilds the database file to give back the space of purged rows (VACUUM). Needs no
  // open transaction; row identities do not change.
  void compact();

  // The parts of the engine that work on this connection. Valid only while connected.
  Catalog &catalog();
  RecordLocks &locks();
  DeletedRows &deletedRows();
  AuditTrail &audit();

  sqlite3 *handle() const { return db_; }

signals:
  void afterConnect();
  // After a rollback: what datasets read inside the transaction may be gone.
  void rolledBack();
  // While the database can still be used: open tables close here, so their close handlers
  // (e.g. clearing a workstation's session rows) can still run SQL.
  void beforeDisconnect();
  void afterDisconnect();

private:
  void requireConnected() const;
  void enlargeCache();
  void restoreCache() noexcept;

  QString path_;
  QString serverType_ = QStringLiteral("Local");
  sqlite3 *db_ = nullptr;
  int depth_ = 0;
  int busyTimeoutMs_ = kBusyTimeoutMs;
  int walkCheckMs_ = kWalkCheckMs;
  int cacheSize_ = -2000;  // the page cache outside write transactions, as PRAGMA cache_size gives it
  bool cacheEnlarged_ = false;
  // Statements prepared through this connection go back here when done, for reuse.
  std::shared_ptr<StatementCache> statements_;
  Statement dataVersionQuery_;
  qint64 committed_ = -1;
  quint64 rollbacks_ = 0;
  std::unique_ptr<Catalog> catalog_;
  std::unique_ptr<RecordLocks> locks_;
  std::unique_ptr<DeletedRows> deletedRows_;
  std::unique_ptr<AuditTrail> audit_;
  std::function<bool()> interruptCheck_;
  std::function<bool(const QString &)> hiddenTable_;
};

} // namespace quenda::db
