#pragma once
#include "db/connection.h"
#include <QString>

namespace quenda::reports {

// Report SQL is stored in the shared definitions, so whoever can edit a definition can write
// it. It therefore runs on connections of its own that only read (no writes, transactions or
// settings) and cannot read the users' tables, and each text must be one read-only statement.
class ReportConnection {
public:
  // Connects to the database of a folder; a null folder leaves it disconnected. With
  // opsFolder, the operations database is reachable as "ops" (a plant's reports name the
  // exam definitions as ops.EXAMDEFINITION).
  void open(const QString &folder, const QString &opsFolder = {});
  void close() { connection_.disconnectDatabase(); }
  bool isOpen() const { return connection_.isConnected(); }
  db::Connection &connection() { return connection_; }

private:
  db::Connection connection_;
};

// Throws ReportError unless sql is exactly one statement that only reads; returns that
// statement without the ';', blanks and comments after it.
QString CheckReportSql(db::Connection &connection, const QString &sql);

// Whether a table name is one of the users' tables, which reports never read.
bool IsUsersTable(const QString &name);

} // namespace quenda::reports
