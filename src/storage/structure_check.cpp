#include "storage/structure_check.h"
#include "base/path_helpers.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "storage/engine_schema.h"
#include "storage/exclusive_use.h"
#include "storage/storage_error.h"
#include "storage/structure_file.h"
#include "storage/table_files.h"
#include <QDir>
#include <algorithm>

namespace quenda::storage {

namespace {

const QString kNoConnection = QStringLiteral("ERROR - Unable to connect to database!");

// The copy names the row and the field ("..., record 3: Field NAMES.NAME: the text ...");
// the user needs that part, not the folders the copy ran between.
QString refusedText(const QString &tableName, const QString &copyError) {
  const qsizetype at = copyError.lastIndexOf(QStringLiteral(", record "));
  const QString reason = at < 0 ? copyError : copyError.mid(at + 2);
  return QStringLiteral("The structure of %1 was not updated, so that no data is lost: %2.")
      .arg(tableName, reason);
}

enum class TableState { Missing, FieldsDiffer, TagsDiffer, Matches };

// The database's objects beside what the engine makes for its catalog's tables.
struct Schema {
  QList<SchemaObject> found;
  QList<SchemaObject> expected;

  // The table and its deleted-row shadow are the engine's tables and carry its triggers, and
  // nothing of the user's (another column, a constraint, a view in their place).
  bool madeByEngine(const QString &table) const {
    const QString names[] = {table, db::Catalog::shadowTableName(table)};
    for (const SchemaObject &object : expected) {
      const bool own = object.type == QLatin1String("trigger")
                           ? object.table.compare(table, Qt::CaseInsensitive) == 0
                           : object.type == QLatin1String("table") &&
                                 std::any_of(std::begin(names), std::end(names), [&](const QString &n) {
                                   return n.compare(object.name, Qt::CaseInsensitive) == 0;
                                 });
      if (own && !found.contains(object))
        return false;
    }
    return true;
  }
  // The views named as the table or its shadow.
  QStringList viewsInPlaceOf(const QString &table) const {
    QStringList views;
    for (const SchemaObject &object : found)
      if (object.type == QLatin1String("view") &&
          (object.name.compare(table, Qt::CaseInsensitive) == 0 ||
           object.name.compare(db::Catalog::shadowTableName(table), Qt::CaseInsensitive) == 0))
        views.append(object.name);
    return views;
  }
};

TableState compare(db::Connection &connection, const StructureTable &table, const Schema &schema) {
  db::Catalog &catalog = connection.catalog();
  if (!catalog.tableExists(table.baseName()))
    return TableState::Missing;
  if (catalog.fields(table.baseName()) != table.fieldDefs() || !schema.madeByEngine(table.baseName()))
    return TableState::FieldsDiffer;
  const QList<db::IndexDef> tags = catalog.indexes(table.baseName());
  const QStringList wanted = table.indexList();
  if (tags.size() != wanted.size())
    return TableState::TagsDiffer;
  for (const db::IndexDef &tag : tags)
    if (!wanted.contains(db::indexSpec(tag), Qt::CaseInsensitive))
      return TableState::TagsDiffer;
  return TableState::Matches;
}

// The triggers and views the engine did not make. A view in place of a table of the file is
// left to that table's check, which rebuilds the table.
QList<SchemaObject> strangers(const Schema &schema, const StructureFile &file) {
  QList<SchemaObject> out;
  for (const SchemaObject &object : schema.found) {
    if (object.type == QLatin1String("trigger") && !schema.expected.contains(object))
      out.append(object);
    if (object.type != QLatin1String("view"))
      continue;
    const bool inPlace = std::any_of(file.tables.begin(), file.tables.end(), [&](const StructureTable &t) {
      return schema.viewsInPlaceOf(t.baseName()).contains(object.name);
    });
    if (!inPlace)
      out.append(object);
  }
  return out;
}

// One table's check and repair, on the connection to the folder. The backup database is
// opened only when a table has to be changed, so a check that finds everything in order
// writes nothing into the folder.
class TableCheck {
public:
  TableCheck(db::Connection &data, const Schema &schema, bool repair, const ProgressCallback &progress)
      : data_(data), schema_(schema), repair_(repair), progress_(progress) {}

  bool run(const StructureTable &table) {
    if (table.name.isEmpty())
      return false;
    tell(QStringLiteral("Verifying ") + table.name + QStringLiteral("..."));
    const TableState state = compare(data_, table, schema_);
    if (state == TableState::Matches)
      return true;
    if (state == TableState::Missing)
      tell(QStringLiteral("--table not found"));
    if (!repair_)
      return false;
    return repairTable(table);
  }

private:
  bool repairTable(const StructureTable &table) {
    const QString name = table.baseName();
    ExclusiveUse use(data_, name, this);

    // Checked again now that nobody else can change the table.
    switch (compare(data_, table, schema_)) {
    case TableState::Matches:
      return true;
    case TableState::Missing: {
      // Nothing of the table exists, so there is nothing to back up or clear away.
      db::Transaction transaction(data_);
      tell(QStringLiteral("...creating table"));
      data_.catalog().createTable(name, table.fieldDefs());
      tell(QStringLiteral("...creating index tags"));
      createTags(table);
      transaction.commit();
      return true;
    }
    case TableState::TagsDiffer: {
      tell(QStringLiteral("--index tags need updating"));
      tell(QStringLiteral("...updating index tags"));
      if (!connectBackup())
        return false;
      copyTable(data_, backup_, table.name, this);
      db::Transaction transaction(data_);
      createTags(table);
      transaction.commit();
      return true;
    }
    case TableState::FieldsDiffer: {
      tell(QStringLiteral("--table structure needs updating"));
      // A view in the table's place holds no rows of its own: there is nothing to keep.
      const QStringList views = schema_.viewsInPlaceOf(name);
      const bool keepRows = !views.contains(name, Qt::CaseInsensitive);
      if (keepRows) {
        tell(QStringLiteral("...backing up files"));
        if (!connectBackup())
          return false;
        copyTable(data_, backup_, table.name, this);
      }
      // Dropping, recreating and refilling form one transaction: an interruption leaves the
      // old table with all its rows.
      db::Transaction transaction(data_);
      try {
        for (const QString &view : views) {
          tell(QStringLiteral("...removing view ") + view);
          data_.exec(QStringLiteral("DROP VIEW ") + db::quoteIdentifier(view));
        }
        data_.catalog().dropTable(name);
      } catch (const db::DbError &) {
        throw StorageError(QStringLiteral("Error deleting ") + table.name);
      }
      tell(QStringLiteral("...updating table structure"));
      data_.catalog().createTable(name, table.fieldDefs());
      tell(QStringLiteral("...updating index tags"));
      createTags(table);
      if (keepRows) {
        tell(QStringLiteral("...copying data from backup"));
        try {
          db::Catalog::copyRecords(backup_, name, data_, name);
        } catch (const db::DbError &e) {
          if (e.code() != db::ErrorCode::ValueRefused)
            throw;
          // A row that no longer fits (a narrowed field) refuses the change; the rollback
          // keeps the table as it was, with all its rows.
          throw StorageError(refusedText(table.name, e.message()));
        }
      }
      transaction.commit();
      return true;
    }
    }
    return false;
  }

  // Creates the file's tags; a tag of the same name is replaced, other tags stay.
  void createTags(const StructureTable &table) {
    for (const StructureIndex &index : table.indexes)
      data_.catalog().createIndex(table.baseName(), index.def());
  }

  // The folder's "Backup/" database, on the data connection's server type.
  bool connectBackup() {
    if (backup_.isConnected())
      return true;
    const QString folder = data_.path() + QStringLiteral("Backup/");
    try {
      QDir().mkpath(folder);
      backup_.setServerType(data_.serverType());
      backup_.setPath(folder);
      backup_.connectDatabase();
    } catch (const db::DbError &) {
      tell(kNoConnection);
      return false;
    }
    return true;
  }

  void tell(const QString &text) const {
    if (progress_)
      progress_(text);
  }

  db::Connection &data_;
  const Schema &schema_;
  db::Connection backup_;
  bool repair_;
  const ProgressCallback &progress_;
};

// Reports each trigger and view the engine did not make and, with repair, removes them all
// at once; false when there are some and repair is off.
bool removeStrangers(db::Connection &data, const QList<SchemaObject> &objects, bool repair,
                     const ProgressCallback &progress) {
  const auto tell = [&](const QString &text) {
    if (progress)
      progress(text);
  };
  for (const SchemaObject &object : objects)
    tell(QStringLiteral("--") + object.label() + QStringLiteral(" is not the program's own"));
  if (objects.isEmpty() || !repair)
    return objects.isEmpty();
  db::Transaction transaction(data);
  for (const SchemaObject &object : objects) {
    tell(QStringLiteral("...removing ") + object.label());
    // A view's triggers go with it.
    data.exec(QStringLiteral("DROP %1 IF EXISTS %2").arg(object.type.toUpper(), db::quoteIdentifier(object.name)));
  }
  transaction.commit();
  return true;
}

} // namespace

bool VerifyStructure(const QString &folder, const QString &structureFile, bool repair,
                     const QString &serverType, const ProgressCallback &progress) {
  const StructureFile file = StructureFile::load(structureFile);
  const QString dataFolder = IncludeBackslash(folder);
  QDir().mkpath(dataFolder);

  db::Connection data;
  try {
    data.setServerType(serverType);
    data.setPath(dataFolder);
    data.connectDatabase();
  } catch (const db::DbError &) {
    if (progress)
      progress(kNoConnection);
    return false;
  }

  Schema schema{ReadSchema(data), {}};
  schema.expected = EngineSchemaOfCatalog(data, schema.found);
  if (!removeStrangers(data, strangers(schema, file), repair, progress))
    return false;

  TableCheck check(data, schema, repair, progress);
  for (const StructureTable &table : file.tables)
    if (!check.run(table))
      return false;
  return true;
}

} // namespace quenda::storage
