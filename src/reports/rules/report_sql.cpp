/*
 * Opens report connections that may only read, and checks report SQL before it runs. Each
 * connection is set query-only with the users' tables barred, and each text must prepare as a
 * single read-only statement.
 */
#include "reports/rules/report_sql.h"
#include "db/db_error.h"
#include "reports/engine/report_error.h"

namespace quenda::reports {

bool IsUsersTable(const QString &name) { return name.contains(QLatin1String("QUENDAPS"), Qt::CaseInsensitive); }

void ReportConnection::open(const QString &folder, const QString &opsFolder) {
  // Opening always drops the previous connection first, so an empty folder leaves it closed.
  connection_.disconnectDatabase();
  if (folder.isEmpty()) return;
  connection_.setPath(folder);
  connection_.connectDatabase();
  // Attaching is skipped when the plant and operations folders are the same.
  if (!opsFolder.isEmpty() && opsFolder != folder) connection_.attach(QStringLiteral("ops"), opsFolder);
  connection_.setQueryOnly(IsUsersTable);
}

QString CheckReportSql(db::Connection &connection, const QString &sql) {
  if (!connection.isConnected()) throw ReportError(QStringLiteral("The report's database is not open."));
  if (sql.trimmed().isEmpty()) throw ReportError(QStringLiteral("The report has no SQL."));
  db::Statement statement;
  try {
    statement = connection.prepare(sql);
  } catch (const db::DbError &e) {
    throw ReportError(QStringLiteral("The report's SQL cannot run: %1").arg(e.message()));
  }
  if (!statement.isSingleStatement()) throw ReportError(QStringLiteral("The report's SQL must be a single statement."));
  if (!statement.isReadOnly()) throw ReportError(QStringLiteral("The report's SQL may only read data."));
  QString text = statement.firstStatementSql().trimmed();
  while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
  return text;
}

} // namespace quenda::reports
