#pragma once
#include "db/field_def.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quenda::db {

class Connection;

// Every row of every table has a stable hidden identity in this column (an INTEGER PRIMARY
// KEY AUTOINCREMENT, so it is never reused and VACUUM keeps it). Bookmarks and record locks
// use it; field lists never show it.
inline constexpr const char *kRowIdColumn = "__rid";

// How the given fields are reached from expressions: the quoted column name, optionally
// qualified by an alias ("t"), and the value type. Unknown names give nullopt.
expr::ColumnResolver columnResolverFor(const QList<FieldDef> &fields, const QString &alias = {});

// Names starting with this are the engine's own (catalog, deleted-row shadows, sequences);
// user tables may not use them and listTables() never shows them.
inline constexpr const char *kInternalPrefix = "__";

// "COMPONENTS" from "COMPONENTS.adt", "/data/plant.ADT" or "plant": tables are addressed by
// base name; the folder and extension of a table file name are dropped.
QString tableBaseName(const QString &fileName);
// An identifier quoted for SQL ("a""b").
QString quoteIdentifier(const QString &name);
// A constant written as an SQL literal (for DDL, where SQLite allows no bound parameters:
// partial-index conditions and triggers). Only for texts of our own catalog.
QString sqlLiteral(const QVariant &value);

// The structure of the tables of one database. A catalog table inside the database records
// each table's fields and index tags exactly as they were given, so fieldSpec()/indexSpec()
// of what is read back equal what was created. Table names are matched without regard to case.
//
// AUTOINC fields are assigned by the engine on insert when left empty: a per-field sequence
// kept in the database gives last + 1 (a trigger, so plain SQL inserts get one too); an
// explicit value (e.g. copied from a backup) moves the sequence up to it. Values are never
// reused, also not after deletes.
class Catalog {
public:
  explicit Catalog(Connection &connection);

  // Creates the catalog tables when missing (done on connect).
  void ensureCatalog();

  bool tableExists(const QString &table) const;
  // User tables, as their names were given, in alphabetical order.
  QStringList listTables() const;
  // Fields in table order; DbError TableNotFound for an unknown table.
  QList<FieldDef> fields(const QString &table) const;
  std::optional<FieldDef> field(const QString &table, const QString &fieldName) const;
  // Index tags in creation order.
  QList<IndexDef> indexes(const QString &table) const;
  std::optional<IndexDef> index(const QString &table, const QString &tag) const;

  // Creates a table (and its hidden deleted-row shadow). DbError TableExists when the name is
  // in use, InvalidDefinition for duplicate/empty field names or bad widths.
  void createTable(const QString &table, const QList<FieldDef> &fields);
  // Creates an index tag; a tag of the same name (without regard to case) is replaced.
  // The key expression and the condition are translated by the expression language; a
  // condition's constants are written into the index definition as literals.
  void createIndex(const QString &table, const IndexDef &index);
  void dropIndex(const QString &table, const QString &tag);
  // Drops the table, its tags, its shadow and its catalog entries.
  void dropTable(const QString &table);

  // Copies every row (deleted rows excluded) of source.sourceTable into target.targetTable by
  // field name: fields missing in the target are dropped, target fields missing in the source
  // stay empty. Values are converted to the target field's type; a value that does not fit
  // (e.g. text longer than a narrowed CHARACTER field) throws DbError ValueRefused naming
  // field and row and nothing is copied. Runs in one transaction on the target.
  static void copyRecords(Connection &source, const QString &sourceTable,
                          Connection &target, const QString &targetTable);

  // columnResolverFor() over the table's fields.
  expr::ColumnResolver columnResolver(const QString &table, const QString &alias = {}) const;

  // The SQL name of the shadow table that keeps the table's deleted rows.
  // Checks a table's definition as createTable and createIndex would, without touching the
  // database: the table and field names (none may take the engine's hidden names), widths,
  // and each tag's name, key expression (every part must read a field) and condition.
  // DbError InvalidDefinition naming the table and the fault.
  static void checkDefinition(const QString &table, const QList<FieldDef> &fields, const QList<IndexDef> &indexes = {});

  static QString shadowTableName(const QString &table);
  // The SQL name of the index that implements a tag.
  static QString indexSqlName(const QString &table, const QString &tag);

private:
  QString storedName(const QString &table) const;  // the name as created; throws TableNotFound
  void buildIndex(const QString &table, const IndexDef &index);

  Connection &connection_;
};

} // namespace quenda::db
