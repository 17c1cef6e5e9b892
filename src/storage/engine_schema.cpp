/*
 * Finds the schema the database engine itself makes from a set of table definitions. It creates
 * them in a throwaway database and reads back sqlite_master. EngineSchema caches that result for
 * the life of the process, under a text key built from the definitions and guarded by a mutex.
 * EngineSchemaOfCatalog first checks that every object the engine makes for an empty catalog is
 * present in a found schema. It then derives the expected schema from the connection's own
 * catalog, turning engine errors into StorageError.
 */
#include "storage/engine_schema.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "storage/storage_error.h"
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

namespace quenda::storage {

QList<SchemaObject> ReadSchema(db::Connection &connection) {
  // Ordered by rowid, so the same definitions read back in the same order and lists can be
  // compared element by element.
  db::Statement statement = connection.prepare(
      QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"),
      QStringLiteral("Reading the schema of ") + connection.path());
  QList<SchemaObject> objects;
  while (statement.step())
    objects.append({statement.value(0).toString(), statement.value(1).toString(), statement.value(2).toString(),
                    statement.isNull(3) ? QString() : statement.value(3).toString()});
  return objects;
}

namespace {

// The definitions as one text: what the engine makes of them depends on nothing else.
QString definitionsKey(const QList<TableDefinition> &tables) {
  // Each table adds its name, one line per field spec and per index spec, then a form-feed line,
  // so neighbouring tables cannot run together. The same definitions in a different order give a
  // different key.
  QStringList parts;
  for (const TableDefinition &table : tables) {
    parts.append(table.name);
    for (const db::FieldDef &field : table.fields)
      parts.append(db::fieldSpec(field));
    for (const db::IndexDef &index : table.indexes)
      parts.append(db::indexSpec(index));
    parts.append(QStringLiteral("\f"));
  }
  return parts.join(QLatin1Char('\n'));
}

QList<SchemaObject> makeInScratchDatabase(const QList<TableDefinition> &tables) {
  // A private folder (mode 0700) holding nothing but table definitions, gone on return.
  const QTemporaryDir scratch;
  if (!scratch.isValid())
    throw db::DbError(db::ErrorCode::ConnectFailed,
                      QStringLiteral("Unable to create a scratch folder: %1").arg(scratch.errorString()));
  db::Connection connection;
  connection.setPath(scratch.path());
  connection.connectDatabase();
  // Thrown away at once: nothing here needs to survive a crash.
  connection.execScript(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"));
  for (const TableDefinition &table : tables) {
    connection.catalog().createTable(table.name, table.fields);
    for (const db::IndexDef &index : table.indexes)
      connection.catalog().createIndex(table.name, index);
  }
  QList<SchemaObject> objects = ReadSchema(connection);
  connection.disconnectDatabase();
  return objects;
}

} // namespace

QList<SchemaObject> EngineSchema(const QList<TableDefinition> &tables) {
  // Made once per process: every check of the same structure asks again.
  static QMutex mutex;
  // Never cleared: the cache holds one entry per distinct key for the life of the process.
  static QHash<QString, QList<SchemaObject>> made;
  const QString key = definitionsKey(tables);
  // The key is built before locking, but the scratch build runs under the lock. Two first calls
  // for one key therefore build it only once: the second caller waits, then finds the result.
  const QMutexLocker lock(&mutex);
  const auto found = made.constFind(key);
  if (found != made.cend())
    return *found;
  // If the build throws, nothing is inserted, so the next call tries again.
  return *made.insert(key, makeInScratchDatabase(tables));
}

QList<TableDefinition> CatalogDefinitions(db::Connection &connection) {
  QList<TableDefinition> tables;
  db::Catalog &catalog = connection.catalog();
  for (const QString &name : catalog.listTables())
    tables.append({name, catalog.fields(name), catalog.indexes(name)});
  return tables;
}

QList<SchemaObject> EngineSchemaOfCatalog(db::Connection &connection, const QList<SchemaObject> &found) {
  // EngineSchema({}) is what a database holds with no tables of its own. If any of it is missing
  // from found, the catalog is reported as not the program's.
  for (const SchemaObject &object : EngineSchema({}))
    if (!found.contains(object))
      throw StorageError(QStringLiteral("The catalog of the database in %1 is not the program's own (%2).")
                             .arg(connection.path(), object.label()));
  try {
    // Any DbError, while reading the catalog or rebuilding its definitions, is reported as a
    // damaged catalog.
    return EngineSchema(CatalogDefinitions(connection));
  } catch (const db::DbError &e) {
    throw StorageError(QStringLiteral("The catalog of the database in %1 is damaged: %2").arg(connection.path(), e.message()));
  }
}

} // namespace quenda::storage
