#include "storage/exact_structure.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "storage/engine_schema.h"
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

} // namespace

QString ExactStructureDifference(const QString &folder, const QString &structureFile) {
  const QList<TableDefinition> wanted = fileDefinitions(StructureFile::load(structureFile));
  const QList<SchemaObject> expected = EngineSchema(wanted);

  db::Connection connection;
  connection.setPath(folder);
  connection.connectDatabase();
  // SQLite's own record first: only when every object in it is the engine's may the catalog
  // tables be read (a view in their place would run whatever it says).
  const QList<SchemaObject> found = ReadSchema(connection);
  for (const SchemaObject &object : found)
    if (!expected.contains(object))
      return strangerText(expected, object);
  for (const SchemaObject &object : expected)
    if (!found.contains(object))
      return object.label() + QStringLiteral(" is missing");

  QList<TableDefinition> catalog = CatalogDefinitions(connection);
  for (const TableDefinition &table : wanted) {
    const auto stored = std::find_if(catalog.begin(), catalog.end(),
                                     [&](const TableDefinition &t) { return t.name == table.name; });
    if (stored == catalog.end())
      return QStringLiteral("table %1 is missing").arg(table.name);
    if (described(*stored) != described(table))
      return QStringLiteral("table %1 differs from the program's").arg(table.name);
    catalog.erase(stored);
  }
  if (!catalog.isEmpty())
    return QStringLiteral("table %1 is not the program's own").arg(catalog.first().name);
  return {};
}

} // namespace quenda::storage
