#pragma once

// The native codes carried by DbError. Callers test a few of them by number (a locked record,
// a duplicate key, an update script's harmless failure), so they are fixed here, in one place.
namespace quenda::db::ErrorCode {

// An update script met an object that is already there ("table/index ... already exists",
// "duplicate column name") or a DROP met one that is already gone ("no such table/index/
// trigger/view" in a DROP statement). Re-running a script that was half applied must not
// stop the start-up, so update-script runners ignore this code. Every other SQL failure
// (also "no such column" in a SELECT) is a SqlError, because a report query with a typo must
// be reported, not silently ignored.
inline constexpr int IgnorableInUpdateScript = 2102;

inline constexpr int NotConnected = 5001;        // an operation needs a connected database
inline constexpr int TableInUse = 5004;          // exclusive open refused, or open refused by an exclusive user
inline constexpr int RecordLocked = 5035;        // the row is locked by another user or dataset
inline constexpr int RecordNotFound = 5040;      // the row identity no longer exists (deleted elsewhere)
inline constexpr int ValueRefused = 5100;        // a value does not fit its field (width, range, type)
inline constexpr int ConnectFailed = 6420;       // folder missing, file not a database, server type unavailable
inline constexpr int StorageFailure = 6500;      // disk I/O error, disk full, corrupt or read-only file
inline constexpr int DatabaseBusy = 6510;        // another process held the database beyond the busy timeout
inline constexpr int LockFileFailure = 6520;     // the folder's lock file cannot be opened or locked
inline constexpr int TableNotFound = 7008;       // no such table (catalog, or SQL naming a missing table)
inline constexpr int IndexTagNotFound = 7009;    // no such index tag on the table
inline constexpr int FieldNotFound = 7010;       // no such field in the table
inline constexpr int TableExists = 7011;         // createTable on a name already in use
inline constexpr int InvalidDefinition = 7020;   // a field or index definition that cannot be built
inline constexpr int UniqueKeyViolation = 7057;  // a unique index refused a duplicate key; text contains "Error 7057"
inline constexpr int SqlError = 7200;            // SQL text that SQLite refuses (syntax, unknown column, ...)
inline constexpr int ConstraintViolation = 7201; // other constraint failures (NOT NULL, CHECK)
inline constexpr int ParameterError = 7210;      // a parameter that is missing, unknown or of the wrong type
inline constexpr int Interrupted = 7220;         // a statement stopped by its connection's interrupt check (cancel, time limit)
inline constexpr int TransactionError = 7300;    // commit/rollback without a transaction, nesting misuse
inline constexpr int DatasetStateError = 7310;   // an action the dataset's state refuses (closed, not editing, read-only, empty)

} // namespace quenda::db::ErrorCode
