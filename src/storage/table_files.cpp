/*
 * Lists, copies and deletes tables of folder databases. The folder-level functions open one
 * connection per folder through connectTo, which appends the trailing backslash before connecting.
 * They then hand over to copyTable or deleteTable, which work on connections that are already
 * open. Those take an ExclusiveUse on the table under the caller's owner and turn any DbError into
 * a StorageError naming the table. A copy reads the source's field and tag definitions first, then
 * drops, recreates, fills and re-indexes the target table inside one transaction.
 */
#include "storage/table_files.h"
#include "base/path_helpers.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/transaction.h"
#include "storage/alias_file.h"
#include "storage/exclusive_use.h"
#include "storage/storage_error.h"
#include <QFileInfo>

namespace quenda::storage {

namespace {

void connectTo(db::Connection &connection, const QString &folder) {
  connection.setPath(IncludeBackslash(folder));
  connection.connectDatabase();
}

} // namespace

void copyTable(db::Connection &source, db::Connection &target, const QString &name,
               const void *owner) {
  const QString table = db::tableBaseName(name);
  try {
    // A missing source table is not an error: the call returns and the target is left untouched.
    if (!source.catalog().tableExists(table))
      return;
    const QList<db::FieldDef> fields = source.catalog().fields(table);
    const QList<db::IndexDef> indexes = source.catalog().indexes(table);
    ExclusiveUse use(target, table, owner);
    db::Transaction transaction(target);
    // Dropping first lets createTable use exactly the source's field definitions.
    if (target.catalog().tableExists(table))
      target.catalog().dropTable(table);
    target.catalog().createTable(table, fields);
    db::Catalog::copyRecords(source, table, target, table);
    // Tags are created only after the rows are copied, still inside the transaction.
    for (const db::IndexDef &index : indexes)
      target.catalog().createIndex(table, index);
    transaction.commit();
  } catch (const db::DbError &) {
    throw StorageError(QStringLiteral("Error copying ") + name);
  }
}

void deleteTable(db::Connection &connection, const QString &name, const void *owner) {
  const QString table = db::tableBaseName(name);
  try {
    if (!connection.catalog().tableExists(table))
      return;
    ExclusiveUse use(connection, table, owner);
    connection.catalog().dropTable(table);
  } catch (const db::DbError &) {
    throw StorageError(QStringLiteral("Error deleting ") + name);
  }
}

QStringList ListTables(const QString &folder, int type, bool withExtension) {
  if (!QFileInfo::exists(IncludeBackslash(folder) + db::Connection::databaseFileName()))
    return {};
  db::Connection connection;
  connectTo(connection, folder);
  const QString extension = type == kTypeAdt ? QStringLiteral(".ADT") : QStringLiteral(".DBF");
  QStringList names;
  for (const QString &table : connection.catalog().listTables())
    names.append(table.toUpper() + (withExtension ? extension : QString()));
  return names;
}

void CopyTableFiles(const QString &name, const QString &sourceFolder, const QString &targetFolder) {
  db::Connection source;
  db::Connection target;
  try {
    connectTo(source, sourceFolder);
    connectTo(target, targetFolder);
  } catch (const db::DbError &) {
    throw StorageError(QStringLiteral("Error copying ") + name);
  }
  // The address of this local serves as an owner that no other caller holds.
  const int owner = 0;
  copyTable(source, target, name, &owner);
}

void DeleteTableFiles(const QString &name, const QString &folder) {
  db::Connection connection;
  try {
    connectTo(connection, folder);
  } catch (const db::DbError &) {
    throw StorageError(QStringLiteral("Error deleting ") + name);
  }
  const int owner = 0;
  deleteTable(connection, name, &owner);
}

} // namespace quenda::storage
