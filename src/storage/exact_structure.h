#pragma once
#include <QString>

namespace quenda::storage {

// Whether the database in folder is what the structure file and the engine make: the file's
// tables with their fields and index tags (or those of an earlier revision: fields added since
// at a table's end, and index tags on them, missing), the engine's own tables and triggers, and
// nothing else (no other table, view, trigger or index). Empty when it is; otherwise what
// differs first, naming the object ("trigger WIPE is not the program's own", "table OPTIONS is
// missing"). A database that comes from elsewhere (a backup) is trusted only then.
//
// Connecting gives the folder its lock file and, when the database has none, the engine's
// catalog. A broken structure file raises StorageError, a database that cannot be read DbError.
QString ExactStructureDifference(const QString &folder, const QString &structureFile);

} // namespace quenda::storage
