/*
 * Maps a failed SQLite call to the program's error code and message. The primary result code
 * decides most categories; for the rest the message text decides, and the statement text tells a
 * DROP of a missing object from other "no such" errors, which update scripts may then skip.
 */
#include "db/sqlite_error.h"
#include "db/error_codes.h"
#include <QRegularExpression>
#include <sqlite3.h>

namespace quenda::db {
namespace {

bool isDropStatement(const QString &sql) {
  static const QRegularExpression drop(QStringLiteral(R"(^\s*DROP\s)"),
                                       QRegularExpression::CaseInsensitiveOption);
  return drop.match(sql).hasMatch();
}

int nativeCode(int rc, const QString &message, const QString &sql) {
  // rc may be an extended code: its low byte is the primary code, while unique and primary-key
  // violations are told apart by the full extended code.
  switch (rc & 0xff) {
  case SQLITE_CONSTRAINT:
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
      return ErrorCode::UniqueKeyViolation;
    return ErrorCode::ConstraintViolation;
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return ErrorCode::DatabaseBusy;
  case SQLITE_IOERR:
  case SQLITE_CORRUPT:
  case SQLITE_FULL:
  case SQLITE_READONLY:
  case SQLITE_NOTADB:
  case SQLITE_PROTOCOL:
    return ErrorCode::StorageFailure;
  case SQLITE_CANTOPEN:
    return ErrorCode::ConnectFailed;
  case SQLITE_INTERRUPT:
    return ErrorCode::Interrupted;
  case SQLITE_RANGE:
  case SQLITE_MISMATCH:
    return ErrorCode::ParameterError;
  default:
    break;
  }
  // Only codes not mapped above reach the message tests: "already exists" comes from creating an
  // existing object, "duplicate column name" from adding an existing column.
  if (message.contains(QLatin1String("already exists")) ||
      message.startsWith(QLatin1String("duplicate column name")))
    return ErrorCode::IgnorableInUpdateScript;
  // This test must come before the next one: a missing table in a DROP is ignorable, anywhere else
  // it is TableNotFound.
  if (message.startsWith(QLatin1String("no such ")) && isDropStatement(sql))
    return ErrorCode::IgnorableInUpdateScript;
  if (message.startsWith(QLatin1String("no such table")))
    return ErrorCode::TableNotFound;
  return ErrorCode::SqlError;
}

} // namespace

DbError sqliteError(sqlite3 *db, int rc, const QString &context, const QString &sql) {
  // Without a connection handle only SQLite's generic text for rc is available.
  const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                             : QString::fromUtf8(sqlite3_errstr(rc));
  const int code = nativeCode(rc, message, sql);
  QString text = context.isEmpty() ? message : context + QStringLiteral(" failed: ") + message;
  if (code == ErrorCode::UniqueKeyViolation)
    text = QStringLiteral("Duplicate key value. ") + text;
  return DbError(code, text);
}

} // namespace quenda::db
