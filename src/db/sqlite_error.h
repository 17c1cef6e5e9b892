#pragma once
#include "db/db_error.h"

struct sqlite3;

namespace quenda::db {

// Turns a failed SQLite call into a DbError: the native code (error_codes.h) follows from the
// SQLite result code and message; the text names what was being done (context, e.g.
// "insert into table COMPONENTS") and SQLite's own message. sql is the statement text, used to
// tell a harmless DROP of a missing object from a real failure.
DbError sqliteError(sqlite3 *db, int rc, const QString &context, const QString &sql = {});

} // namespace quenda::db
