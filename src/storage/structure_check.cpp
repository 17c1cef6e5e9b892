#include "storage/structure_check.h"
#include "base/path_helpers.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/record_locks.h"
#include "db/transaction.h"
#include "storage/storage_error.h"
#include "storage/structure_file.h"
#include "storage/table_files.h"
#include <QDir>

namespace quenda::storage {

namespace {

enum class TableState { Missing, FieldsDiffer, TagsDiffer, Matches };

QList<db::FieldDef> fieldDefs(const StructureTable &table) {
  QList<db::FieldDef> defs;
  for (const StructureField &f : table.fields)
    defs.append({f.name, *db::parseFieldType(f.type), f.length, f.decimals});
  return defs;
}

db::IndexDef indexDef(const StructureIndex &index) {
  return {index.tag, index.expression, index.condition, index.hasOption(QStringLiteral("COMPOUND")),
          index.hasOption(QStringLiteral("CUSTOM")), index.hasOption(QStringLiteral("DESCENDING")),
          index.hasOption(QStringLiteral("UNIQUE"))};
}

TableState compare(db::Connection &connection, const StructureTable &table) {
  db::Catalog &catalog = connection.catalog();
  if (!catalog.tableExists(table.baseName()))
    return TableState::Missing;
  QString fieldText;
  for (const db::FieldDef &field : catalog.fields(table.baseName()))
    fieldText += db::fieldSpec(field).replace(u'|', u',');
  if (fieldText != table.fieldText())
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

// One table's check and repair, on the connections to the folder and to its backup.
class TableCheck {
public:
  TableCheck(db::Connection &data, db::Connection &backup, bool repair, const ProgressCallback &progress)
      : data_(data), backup_(backup), repair_(repair), progress_(progress) {}

  bool run(const StructureTable &table) {
    if (table.name.isEmpty())
      return false;
    tell(QStringLiteral("Verifying ") + table.name + QStringLiteral("..."));
    const TableState state = compare(data_, table);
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
    data_.locks().openTable(name, true, this);
    struct Release {
      db::Connection &connection;
      QString name;
      const void *owner;
      ~Release() {
        try {
          connection.locks().closeTable(name, owner);
        } catch (...) {
          // The lock goes with the connection at the latest.
        }
      }
    } release{data_, name, this};

    // Checked again now that nobody else can change the table.
    switch (compare(data_, table)) {
    case TableState::Matches:
      return true;
    case TableState::Missing: {
      // Nothing of the table exists, so there is nothing to back up or clear away.
      db::Transaction transaction(data_);
      tell(QStringLiteral("...creating table"));
      data_.catalog().createTable(name, fieldDefs(table));
      tell(QStringLiteral("...creating index tags"));
      createTags(table);
      transaction.commit();
      return true;
    }
    case TableState::TagsDiffer: {
      tell(QStringLiteral("--index tags need updating"));
      tell(QStringLiteral("...updating index tags"));
      copyTable(data_, backup_, table.name, this);
      db::Transaction transaction(data_);
      createTags(table);
      transaction.commit();
      return true;
    }
    case TableState::FieldsDiffer: {
      tell(QStringLiteral("--table structure needs updating"));
      tell(QStringLiteral("...backing up files"));
      copyTable(data_, backup_, table.name, this);
      // Dropping, recreating and refilling form one transaction: an interruption leaves the
      // old table with all its rows.
      db::Transaction transaction(data_);
      try {
        data_.catalog().dropTable(name);
      } catch (const db::DbError &) {
        throw StorageError(QStringLiteral("Error deleting ") + table.name);
      }
      tell(QStringLiteral("...updating table structure"));
      data_.catalog().createTable(name, fieldDefs(table));
      tell(QStringLiteral("...updating index tags"));
      createTags(table);
      tell(QStringLiteral("...copying data from backup"));
      db::Catalog::copyRecords(backup_, name, data_, name);
      transaction.commit();
      return true;
    }
    }
    return false;
  }

  // Creates the file's tags; a tag of the same name is replaced, other tags stay.
  void createTags(const StructureTable &table) {
    for (const StructureIndex &index : table.indexes)
      data_.catalog().createIndex(table.baseName(), indexDef(index));
  }

  void tell(const QString &text) const {
    if (progress_)
      progress_(text);
  }

  db::Connection &data_;
  db::Connection &backup_;
  bool repair_;
  const ProgressCallback &progress_;
};

} // namespace

bool VerifyStructure(const QString &folder, const QString &structureFile, bool repair,
                     const QString &serverType, const ProgressCallback &progress) {
  const StructureFile file = StructureFile::load(structureFile);
  const QString dataFolder = IncludeBackslash(folder);
  const QString backupFolder = dataFolder + QStringLiteral("Backup/");
  QDir().mkpath(backupFolder);

  db::Connection data;
  db::Connection backup;
  try {
    data.setServerType(serverType);
    backup.setServerType(serverType);
    data.setPath(dataFolder);
    backup.setPath(backupFolder);
    data.connectDatabase();
    backup.connectDatabase();
  } catch (const db::DbError &) {
    data.disconnectDatabase();
    backup.disconnectDatabase();
    if (progress)
      progress(QStringLiteral("ERROR - Unable to connect to database!"));
    return false;
  }

  TableCheck check(data, backup, repair, progress);
  for (const StructureTable &table : file.tables)
    if (!check.run(table))
      return false;
  return true;
}

} // namespace quenda::storage
