#pragma once
#include "db/field_def.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quenda::storage {

// One "FIELD" statement: name|TYPE|length|decimals;
struct StructureField {
  QString name;
  QString type;      // upper case, one of the engine's type names
  int length = 0;
  int decimals = 0;
  QString argument;  // the statement's argument as written (trimmed)

  // The field as the engine creates it.
  db::FieldDef def() const;
  // "name|TYPE|length|decimals;" as the engine describes a field.
  QString spec() const;
};

// One "INDEX" statement: tag|expression|condition|[options]
struct StructureIndex {
  QString tag;
  QString expression;   // the key fields joined with ";"
  QString condition;
  QStringList options;  // upper case, in the canonical order COMPOUND, CUSTOM, DESCENDING, UNIQUE
  QString argument;     // the statement's argument as written (trimmed)

  // The field names the key expression uses.
  QStringList keyFields() const;
  // The tag as the engine creates it.
  db::IndexDef def() const;
  // "tag|expression|condition|[options]" as the engine describes a tag.
  QString spec() const;
  bool hasOption(const QString &option) const { return options.contains(option); }
};

// One table between "TABLE_BEGIN" and "INDEX_END".
struct StructureTable {
  QString name;      // the file name as given, upper case ("COMPONENTS.ADT"); may be empty
  QString password;  // text after "|" in the "TABLE" statement
  QList<StructureField> fields;
  QList<StructureIndex> indexes;

  // The table inside the folder's database: the name up to its first ".".
  QString baseName() const;
  // Every field's def() in file order.
  QList<db::FieldDef> fieldDefs() const;
  // Every field's spec() with "|" replaced by ",", joined in file order: the text a table's
  // own field descriptions must reproduce exactly to count as unchanged.
  QString fieldText() const;
  // The index tags' spec() in file order.
  QStringList indexList() const;
};

// A structure file: the description of every table of one database. The whole file is read
// and checked before anything is done with it, so a broken file never half-repairs a database.
class StructureFile {
public:
  // Throws StorageError "Invalid Structure File" when "ALIAS", "TABLE", "FIELD_END" or
  // "INDEX_END" is missing or a statement stands out of its order, and a StorageError naming
  // the table and the fault for what the engine cannot create (unknown type, bad width,
  // duplicate field or tag, a key naming a missing field, an unknown index option).
  static StructureFile parse(const QString &text);
  static StructureFile load(const QString &path);

  // The table type letter of the "ALIAS" statement's third item ("A" when absent).
  QChar tableType = u'A';
  QList<StructureTable> tables;

  const StructureTable *table(const QString &baseName) const;
};

// The canonical spelling of an index tag's options, e.g. "[COMPOUND,UNIQUE]".
QString optionsText(const QStringList &options);

// The first "REVDATE" of the file as a day number; today's day number when there is none.
// Throws StorageError when the file cannot be read or the revision is not a whole number.
int ReadStructureRevision(const QString &path, const QDate &today = QDate::currentDate());

} // namespace quenda::storage
