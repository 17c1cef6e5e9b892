#include "reports/rules/report_sql.h"
#include "reports/engine/report_error.h"
#include <sqlite3.h>

namespace quenda::reports {

namespace {

int authorize(void *, int action, const char *arg1, const char *, const char *, const char *) {
  switch (action) {
  case SQLITE_READ:
    return arg1 != nullptr && IsUsersTable(QString::fromUtf8(arg1)) ? SQLITE_DENY : SQLITE_OK;
  case SQLITE_ATTACH: case SQLITE_DETACH:
    return SQLITE_DENY;
  default:
    return SQLITE_OK;  // writes are refused by query_only
  }
}

bool onlyBlanksOrComments(const char *tail) {
  QString rest = QString::fromUtf8(tail).trimmed();
  while (rest.startsWith(QLatin1Char(';'))) rest = rest.mid(1).trimmed();
  return rest.isEmpty();
}

} // namespace

bool IsUsersTable(const QString &name) { return name.contains(QLatin1String("QUENDAPS"), Qt::CaseInsensitive); }

void ReportConnection::open(const QString &folder, const QString &opsFolder) {
  connection_.disconnectDatabase();
  if (folder.isEmpty()) return;
  connection_.setPath(folder);
  connection_.connectDatabase();
  if (!opsFolder.isEmpty() && opsFolder != folder) connection_.attach(QStringLiteral("ops"), opsFolder);
  connection_.exec(QStringLiteral("PRAGMA query_only = ON"));
  sqlite3_set_authorizer(connection_.handle(), authorize, nullptr);
}

void CheckReportSql(db::Connection &connection, const QString &sql) {
  if (connection.handle() == nullptr) throw ReportError(QStringLiteral("The report's database is not open."));
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  const int rc = sqlite3_prepare_v2(connection.handle(), text.constData(), int(text.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection.handle()));
    sqlite3_finalize(stmt);
    throw ReportError(QStringLiteral("The report's SQL cannot run: %1").arg(message));
  }
  const bool empty = stmt == nullptr;
  const bool readOnly = stmt != nullptr && sqlite3_stmt_readonly(stmt) != 0;
  const bool single = tail == nullptr || onlyBlanksOrComments(tail);
  sqlite3_finalize(stmt);
  if (empty) throw ReportError(QStringLiteral("The report has no SQL."));
  if (!single) throw ReportError(QStringLiteral("The report's SQL must be a single statement."));
  if (!readOnly) throw ReportError(QStringLiteral("The report's SQL may only read data."));
}

} // namespace quenda::reports
