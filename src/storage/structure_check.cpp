#include "storage/structure_check.h"
#include "base/path_helpers.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "storage/exclusive_use.h"
#include "storage/storage_error.h"
#include "storage/structure_file.h"
#include "storage/table_files.h"
#include <QDir>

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

TableState compare(db::Connection &connection, const StructureTable &table) {
  db::Catalog &catalog = connection.catalog();
  if (!catalog.tableExists(table.baseName()))
    return TableState::Missing;
  if (catalog.fields(table.baseName()) != table.fieldDefs())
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

// One table's check and repair, on the connection to the folder. The backup database is
// opened only when a table has to be changed, so a check that finds everything in order
// writes nothing into the folder.
class TableCheck {
public:
  TableCheck(db::Connection &data, bool repair, const ProgressCallback &progress)
      : data_(data), repair_(repair), progress_(progress) {}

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
    ExclusiveUse use(data_, name, this);

    // Checked again now that nobody else can change the table.
    switch (compare(data_, table)) {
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
      tell(QStringLiteral("...backing up files"));
      if (!connectBackup())
        return false;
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
      data_.catalog().createTable(name, table.fieldDefs());
      tell(QStringLiteral("...updating index tags"));
      createTags(table);
      tell(QStringLiteral("...copying data from backup"));
      try {
        db::Catalog::copyRecords(backup_, name, data_, name);
      } catch (const db::DbError &e) {
        if (e.code() != db::ErrorCode::ValueRefused)
          throw;
        // A row that no longer fits (a narrowed field) refuses the change; the rollback keeps
        // the table as it was, with all its rows.
        throw StorageError(refusedText(table.name, e.message()));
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
  db::Connection backup_;
  bool repair_;
  const ProgressCallback &progress_;
};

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

  TableCheck check(data, repair, progress);
  for (const StructureTable &table : file.tables)
    if (!check.run(table))
      return false;
  return true;
}

} // namespace quenda::storage
