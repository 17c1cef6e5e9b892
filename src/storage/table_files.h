#pragma once
#include <QString>
#include <QStringList>

namespace quenda::db {
class Connection;
}

namespace quenda::storage {

// The table-file helpers of the database manager and the structure check. A database is a
// folder holding one database file; a "table file" is a table inside it, addressed by its base
// name ("COMPONENTS" for "COMPONENTS.ADT").

// The tables of the folder's database, upper case; with extension each gets ".ADT" (type
// code 2) or ".DBF" (any other type). A folder without a database has none.
QStringList ListTables(const QString &folder, int type, bool withExtension);

// Replaces the table in targetFolder's database by a copy of the one in sourceFolder's
// (fields, rows and index tags). Nothing happens when the source has no such table.
// StorageError "Error copying " + name when it cannot be done (e.g. the target table is open
// elsewhere); the target then keeps what it had.
void CopyTableFiles(const QString &name, const QString &sourceFolder, const QString &targetFolder);

// Removes the table with its deleted rows and tags. StorageError "Error deleting " + name when
// it cannot be done (e.g. it is open elsewhere).
void DeleteTableFiles(const QString &name, const QString &folder);

// The same on open connections. owner is the holder of the table locks to use: a caller that
// already opened the table exclusively passes its own owner.
void copyTable(db::Connection &source, db::Connection &target, const QString &name,
               const void *owner);
void deleteTable(db::Connection &connection, const QString &name, const void *owner);

} // namespace quenda::storage
