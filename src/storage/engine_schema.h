#pragma once
#include "db/field_def.h"
#include <QList>
#include <QString>

namespace quenda::db {
class Connection;
}

namespace quenda::storage {

// One object of a database's schema as SQLite records it: what can make a table behave
// otherwise than the engine made it (a trigger, a view in its place, another column) shows
// here.
struct SchemaObject {
  QString type;   // "table", "index", "trigger" or "view"
  QString name;
  QString table;  // the table it belongs to
  QString sql;    // the statement that made it as SQLite keeps it; empty for automatic indexes

  bool operator==(const SchemaObject &) const = default;
  // "trigger WIPE", "view HISTORY": how a message names it.
  QString label() const { return type + QLatin1Char(' ') + name; }
};

// Every object of the connection's database, in the order they were made.
QList<SchemaObject> ReadSchema(db::Connection &connection);

// A table as the engine is asked to make it.
struct TableDefinition {
  QString name;
  QList<db::FieldDef> fields;
  QList<db::IndexDef> indexes;
};

// What the engine makes for the tables: its catalog, and each table with its hidden
// companions, index tags and triggers. They are made in a scratch database, so the texts are
// exactly those SQLite records when the engine makes them anywhere else. DbError when a
// definition cannot be made.
QList<SchemaObject> EngineSchema(const QList<TableDefinition> &tables);

// The tables of the connection's catalog as the engine was asked to make them.
QList<TableDefinition> CatalogDefinitions(db::Connection &connection);

// What the engine makes for the tables the connection's catalog holds. The catalog is read
// only when its own tables are the engine's (a view in their place would run whatever it
// says); otherwise StorageError.
QList<SchemaObject> EngineSchemaOfCatalog(db::Connection &connection, const QList<SchemaObject> &found);

} // namespace quenda::storage
