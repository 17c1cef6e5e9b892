#include "storage/exact_structure.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "storage/engine_schema.h"
#include "storage/storage_error.h"
#include "storage/structure_file.h"
#include <algorithm>

namespace quenda::storage {

namespace {

QList<TableDefinition> fileDefinitions(const StructureFile &file) {
  QList<TableDefinition> tables;
  for (const StructureTable &table : file.tables) {
    QList<db::IndexDef> tags;
    for (const StructureIndex &index : table.indexes)
      tags.append(index.def());
    tables.append({table.baseName(), table.fieldDefs(), tags});
  }
  return tables;
}

// A table's description in its catalog, comparable whatever order its tags were made in.
QStringList described(const TableDefinition &table) {
  QStringList tags;
  for (const db::IndexDef &index : table.indexes)
    tags.append(db::indexSpec(index));
  tags.sort();
  QStringList text{table.name};
  for (const db::FieldDef &field : table.fields)
    text.append(db::fieldSpec(field));
  return text + tags;
}

// What is wrong with an object the engine would not have made.
QString strangerText(const QList<SchemaObject> &expected, const SchemaObject &object) {
  const auto namesake = std::find_if(expected.begin(), expected.end(), [&](const SchemaObject &o) {
    return o.name.compare(object.name, Qt::CaseInsensitive) == 0;
  });
  if (namesake == expected.end())
    return object.label() + QStringLiteral(" is not the program's own");
  if (namesake->type != object.type)
    return object.label() + QStringLiteral(" stands in place of ") + namesake->label();
  return object.label() + QStringLiteral(" differs from the program's");
}

// Whether a table as an archive's catalog holds it is the program's table of an earlier
// revision: the same fields, possibly without some the program has added at its end since, and
// no index tag the program does not make. The structure check adds what is missing.
bool earlierRevisionOf(const TableDefinition &stored, const TableDefinition &wanted) {
  if (stored.fields.isEmpty() || stored.fields.size() > wanted.fields.size()) return false;
  for (qsizetype i = 0; i < stored.fields.size(); ++i)
    if (db::fieldSpec(stored.fields[i]) != db::fieldSpec(wanted.fields[i])) return false;
  QStringList wantedTags;
  for (const db::IndexDef &index : wanted.indexes) wantedTags.append(db::indexSpec(index));
  for (const db::IndexDef &index : stored.indexes)
    if (!wantedTags.contains(db::indexSpec(index))) return false;
  return true;
}

} // namespace

QString ExactStructureDifference(const QString &folder, const QString &structureFile) {
  const QList<TableDefinition> wanted = fileDefinitions(StructureFile::load(structureFile));
  const QList<SchemaObject> expected = EngineSchema(wanted);

  db::Connection connection;
  connection.setPath(folder);
  connection.connectDatabase();
  // SQLite's own record first: only objects the engine makes may be there at all, and only
  // when the catalog's own tables are the engine's may the catalog be read (a view in their
  // place would run whatever it says).
  const QList<SchemaObject> found = ReadSchema(connection);
  const auto sameObject = [](const SchemaObject &a, const SchemaObject &b) {
    return a.type == b.type && a.name.compare(b.name, Qt::CaseInsensitive) == 0;
  };
  for (const SchemaObject &object : found)
    if (std::none_of(expected.begin(), expected.end(), [&](const SchemaObject &e) { return sameObject(e, object); }))
      return strangerText(expected, object);
  // Every object must then be exactly what the engine makes for the tables the catalog names.
  QList<SchemaObject> made;
  try {
    made = EngineSchemaOfCatalog(connection, found);
  } catch (const StorageError &e) {
    return QString::fromUtf8(e.what());
  }
  for (const SchemaObject &object : found)
    if (!made.contains(object)) return strangerText(made, object);
  for (const SchemaObject &object : made)
    if (!found.contains(object)) return object.label() + QStringLiteral(" is missing");

  // And the catalog's tables the program's, or of an earlier revision of it.
  QList<TableDefinition> catalog = CatalogDefinitions(connection);
  for (const TableDefinition &table : wanted) {
    const auto stored = std::find_if(catalog.begin(), catalog.end(),
                                     [&](const TableDefinition &t) { return t.name == table.name; });
    if (stored == catalog.end()) {
      // The audit trail came after the first revision; the structure check adds it.
      if (table.name.compare(QLatin1String(db::kAuditTable), Qt::CaseInsensitive) == 0) continue;
      return QStringLiteral("table %1 is missing").arg(table.name);
    }
    if (described(*stored) != described(table) && !earlierRevisionOf(*stored, table))
      return QStringLiteral("table %1 differs from the program's").arg(table.name);
    catalog.erase(stored);
  }
  if (!catalog.isEmpty())
    return QStringLiteral("table %1 is not the program's own").arg(catalog.first().name);
  return {};
}

} // namespace quenda::storage
