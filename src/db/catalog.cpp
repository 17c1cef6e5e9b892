/*
 * Keeps the structure of user tables in four SQLite tables of the database itself: table names,
 * fields by position, index tags by position, and one counter per AUTOINC field. Readers resolve a
 * given name through storedName, which matches without regard to case and returns the spelling
 * used at creation. Each changing method runs its DDL and its catalog rows inside one Transaction
 * that is committed only after every step succeeded. checkDefinition validates a definition
 * against resolvers built from the fields alone, buildIndex translates key and condition through
 * the expression language into a CREATE INDEX, and copyRecords moves rows between connections by
 * matching field names.
 */
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "db/value_codec.h"
#include <QHash>
#include <QSet>

namespace quenda::db {
namespace {

const QString kTablesTable = QStringLiteral("__catalog_tables");
const QString kFieldsTable = QStringLiteral("__catalog_fields");
const QString kIndexesTable = QStringLiteral("__catalog_indexes");
const QString kSequenceTable = QStringLiteral("__autoinc");

// IF NOT EXISTS lets the script run again over a partly created catalog. NOCASE on tbl and tag
// makes the keys (tbl, seq) and (tbl, tag) match any spelling, so "ByName" and "BYNAME" are one
// tag of a table.
const QString kCreateCatalog = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS __catalog_tables (name TEXT PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS __catalog_fields (tbl TEXT NOT NULL COLLATE NOCASE, seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, type TEXT NOT NULL, length INTEGER NOT NULL, decimals INTEGER NOT NULL,"
    " PRIMARY KEY (tbl, seq));"
    "CREATE TABLE IF NOT EXISTS __catalog_indexes (tbl TEXT NOT NULL COLLATE NOCASE,"
    " tag TEXT NOT NULL COLLATE NOCASE, seq INTEGER NOT NULL, expression TEXT NOT NULL,"
    " condition TEXT NOT NULL, options TEXT NOT NULL, PRIMARY KEY (tbl, tag));"
    "CREATE TABLE IF NOT EXISTS __autoinc (tbl TEXT NOT NULL COLLATE NOCASE,"
    " field TEXT NOT NULL COLLATE NOCASE, last INTEGER NOT NULL, PRIMARY KEY (tbl, field));");

// The hidden identity column of every user table and shadow, as a QString for building SQL.
QString rid() { return QString::fromLatin1(kRowIdColumn); }

[[noreturn]] void invalidDefinition(const QString &message) {
  throw DbError(ErrorCode::InvalidDefinition, message);
}

// Replaces each "?" outside quotes with the next value as a literal: SQLite allows no bound
// parameters in an index's WHERE clause. The values come from the catalog's own condition
// texts, and sqlLiteral quotes them by SQLite's rules.
QString inlineParameters(const expr::SqlFragment &fragment) {
  QString out;
  int next = 0;
  // Null while outside a literal, otherwise the quote character that opened it; a doubled ''
  // closes and reopens at once, so the state stays right.
  QChar quote;
  for (const QChar c : fragment.sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      out += c;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      out += c;
    } else if (c == QLatin1Char('?') && next < fragment.params.size()) {
      out += sqlLiteral(fragment.params[next++]);
    } else {
      out += c;
    }
  }
  return out;
}

QString triggerName(const QString &kind, const QString &table, const QString &field) {
  // Example: kind "ai", table "Plant", field "No" gives the quoted name "__ai_Plant.No"; the dot
  // is part of the name.
  return quoteIdentifier(QStringLiteral("__%1_%2.%3").arg(kind, table, field));
}

} // namespace

QString tableBaseName(const QString &fileName) {
  QString name = fileName.trimmed();
  // The later of the last '/' or '\' wins, so both separators work; then everything from the first
  // dot is cut, so "a.b.adt" gives "a". Blank input gives an empty name, which checkDefinition
  // refuses.
  const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) name = name.mid(slash + 1);
  const int dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString quoteIdentifier(const QString &name) {
  QString quoted = name;
  // A double quote inside the name is doubled, so a name can never end the quoted identifier
  // early.
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString sqlLiteral(const QVariant &value) {
  // Both an invalid QVariant and a typed null become NULL.
  if (value.isNull() || !value.isValid()) return QStringLiteral("NULL");
  switch (value.typeId()) {
  case QMetaType::Bool:
    return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    // Every integer type goes through toLongLong, so 42u and short 42 both give "42".
    return QString::number(value.toLongLong());
  case QMetaType::Double:
  case QMetaType::Float:
    // Seventeen significant digits are enough to read back the same double.
    return QString::number(value.toDouble(), 'g', 17);
  case QMetaType::QByteArray:
    // Bytes become a blob literal of hex digits.
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
  default: {
    // Any other type is written as the Text encoding; a QDate or QDateTime is instead encoded as
    // Date or Timestamp, so a date condition compares with stored dates in their own form.
    QString text = encodeForType(expr::ValueType::Text, value).toString();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
      text = encodeForType(value.typeId() == QMetaType::QDate ? expr::ValueType::Date : expr::ValueType::Timestamp, value).toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
  }
  }
}

Catalog::Catalog(Connection &connection) : connection_(connection) {}

void Catalog::ensureCatalog() {
  // Reading first keeps a connect from taking a write lock on a database that has its catalog.
  Statement check = connection_.prepare(
      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?, ?)"),
      QStringLiteral("Reading the catalog"));
  check.bindAll({kTablesTable, kFieldsTable, kIndexesTable, kSequenceTable});
  check.step();
  // All four present means nothing to write; with fewer, the whole script runs, and IF NOT EXISTS
  // skips the tables already there.
  if (check.value(0).toInt() == 4) return;
  // Ends the read before the write transaction begins on the same connection.
  check.reset();
  Transaction transaction(connection_);
  connection_.execScript(kCreateCatalog, {}, QStringLiteral("Creating the catalog"));
  transaction.commit();
}

QString Catalog::storedName(const QString &table) const {
  // NOCASE on name lets "plant.adt" find the row "PLANT" and return that stored spelling.
  Statement s = connection_.prepare(QStringLiteral("SELECT name FROM __catalog_tables WHERE name = ?"),
                                    QStringLiteral("Reading the catalog"));
  s.bind(1, tableBaseName(table));
  if (!s.step())
    throw DbError(ErrorCode::TableNotFound, QStringLiteral("Table %1 not found in %2").arg(tableBaseName(table), connection_.path()));
  return s.value(0).toString();
}

bool Catalog::tableExists(const QString &table) const {
  Statement s = connection_.prepare(QStringLiteral("SELECT 1 FROM __catalog_tables WHERE name = ?"),
                                    QStringLiteral("Reading the catalog"));
  s.bind(1, tableBaseName(table));
  return s.step();
}

// Only user tables have rows here, so the catalog, shadows and counters never appear.
QStringList Catalog::listTables() const {
  Statement s = connection_.prepare(QStringLiteral("SELECT name FROM __catalog_tables ORDER BY name COLLATE NOCASE"),
                                    QStringLiteral("Reading the catalog"));
  QStringList names;
  while (s.step()) names << s.value(0).toString();
  return names;
}

QList<FieldDef> Catalog::fields(const QString &table) const {
  const QString name = storedName(table);
  Statement s = connection_.prepare(
      QStringLiteral("SELECT name, type, length, decimals FROM __catalog_fields WHERE tbl = ? ORDER BY seq"),
      QStringLiteral("Reading the fields of table ") + name);
  s.bind(1, name);
  QList<FieldDef> result;
  while (s.step()) {
    const auto type = parseFieldType(s.value(1).toString());
    // A type text that parseFieldType does not know throws InvalidDefinition naming table, field
    // and type.
    if (!type)
      throw DbError(ErrorCode::InvalidDefinition, QStringLiteral("Table %1: field %2 has an unknown type %3")
                                                      .arg(name, s.value(0).toString(), s.value(1).toString()));
    result.append(FieldDef{s.value(0).toString(), *type, s.value(2).toInt(), s.value(3).toInt()});
  }
  return result;
}

std::optional<FieldDef> Catalog::field(const QString &table, const QString &fieldName) const {
  // Reads the whole field list on each call; TableNotFound comes from fields().
  for (const FieldDef &f : fields(table))
    if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0) return f;
  return std::nullopt;
}

QList<IndexDef> Catalog::indexes(const QString &table) const {
  const QString name = storedName(table);
  Statement s = connection_.prepare(
      QStringLiteral("SELECT tag, expression, condition, options FROM __catalog_indexes WHERE tbl = ? ORDER BY seq"),
      QStringLiteral("Reading the index tags of table ") + name);
  s.bind(1, name);
  QList<IndexDef> result;
  while (s.step()) {
    // Rebuilds the pipe-separated spec "tag|expression|condition|[options]" so parseIndexSpec
    // restores the flags; a tag holding '|' is refused on creation, so the tag part stays whole.
    IndexDef index = parseIndexSpec(QStringLiteral("%1|%2|%3|[%4]").arg(s.value(0).toString(), s.value(1).toString(),
                                                                       s.value(2).toString(), s.value(3).toString()));
    // Expression and condition come back exactly as stored, even with blanks at their ends.
    index.expression = s.value(1).toString();
    index.condition = s.value(2).toString();
    result.append(index);
  }
  return result;
}

std::optional<IndexDef> Catalog::index(const QString &table, const QString &tag) const {
  // Case-insensitive, as the tag key of __catalog_indexes.
  for (const IndexDef &i : indexes(table))
    if (i.tag.compare(tag, Qt::CaseInsensitive) == 0) return i;
  return std::nullopt;
}

QString Catalog::shadowTableName(const QString &table) {
  // Example: "/data/Plant.adt" gives "__deleted_Plant".
  return QStringLiteral("__deleted_") + tableBaseName(table);
}

QString Catalog::indexSqlName(const QString &table, const QString &tag) {
  // Example: table "Plant", tag "BYNAME" gives "__ix_Plant.BYNAME"; callers quote it.
  return QStringLiteral("__ix_%1.%2").arg(tableBaseName(table), tag);
}

void Catalog::checkDefinition(const QString &table, const QList<FieldDef> &fields, const QList<IndexDef> &indexes) {
  const QString name = tableBaseName(table);
  // The base name, not the given text, is checked, so "/x/__a.adt" is refused too.
  if (name.isEmpty() || name.startsWith(QLatin1String(kInternalPrefix)))
    invalidDefinition(QStringLiteral("Invalid table name \"%1\"").arg(table));
  if (fields.isEmpty()) invalidDefinition(QStringLiteral("Table %1 has no fields").arg(name));
  QSet<QString> seen;
  for (const FieldDef &f : fields) {
    // Lower-cased for duplicate checks, so "Name" and "NAME" collide.
    const QString key = f.name.toLower();
    // Names with leading or trailing blanks, blank names and internal-prefix names are refused.
    if (f.name.trimmed().isEmpty() || f.name != f.name.trimmed() || key.startsWith(QLatin1String(kInternalPrefix)))
      invalidDefinition(QStringLiteral("Table %1: invalid field name \"%2\"").arg(name, f.name));
    if (seen.contains(key)) invalidDefinition(QStringLiteral("Table %1: field %2 appears twice").arg(name, f.name));
    seen.insert(key);
    // Example: Numeric 5,2 passes; 2,5 or length 0 throws.
    if ((f.type == FieldType::Character || f.type == FieldType::VarChar) && f.length < 1)
      invalidDefinition(QStringLiteral("Table %1: field %2 needs a length of at least 1").arg(name, f.name));
    if (f.type == FieldType::Numeric && (f.length < 1 || f.decimals > f.length))
      invalidDefinition(QStringLiteral("Table %1: field %2 has an invalid length %3,%4").arg(name, f.name).arg(f.length).arg(f.decimals));
  }
  // Built from the proposed fields, so keys and conditions are checked with no table in the
  // database.
  const expr::ColumnResolver columns = columnResolverFor(fields);
  QSet<QString> tags;
  for (const IndexDef &index : indexes) {
    // '|' is refused because indexes() rebuilds a pipe-separated spec from the stored parts.
    if (index.tag.trimmed().isEmpty() || index.tag.contains(QLatin1Char('|')))
      invalidDefinition(QStringLiteral("Table %1: invalid index tag name \"%2\"").arg(name, index.tag));
    if (tags.contains(index.tag.toLower()))
      invalidDefinition(QStringLiteral("Table %1: index tag %2 appears twice").arg(name, index.tag));
    tags.insert(index.tag.toLower());
    try {
      // Translating the key and condition is the check: any ExprError becomes InvalidDefinition
      // naming the tag, and the SQL made is discarded.
      if (expr::indexKeyToSql(index.expression, columns).empty())
        invalidDefinition(QStringLiteral("Table %1: index tag %2 has an empty key expression").arg(name, index.tag));
      expr::filterToSql(index.condition, columns);
    } catch (const expr::ExprError &error) {
      invalidDefinition(QStringLiteral("Table %1: index tag %2: %3").arg(name, index.tag, QString::fromUtf8(error.what())));
    }
  }
}

void Catalog::createTable(const QString &table, const QList<FieldDef> &fields) {
  const QString name = tableBaseName(table);
  // Checked with no index tags; tags come later through createIndex.
  checkDefinition(name, fields);
  if (tableExists(name))
    throw DbError(ErrorCode::TableExists, QStringLiteral("Table %1 already exists in %2").arg(name, connection_.path()));

  QStringList columns;
  for (const FieldDef &f : fields) columns << quoteIdentifier(f.name) + QLatin1Char(' ') + sqlColumnType(f.type);
  const QString context = QStringLiteral("Creating table ") + name;

  Transaction transaction(connection_);
  // The hidden identity column goes first, ahead of the user's fields in their given order.
  connection_.exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY AUTOINCREMENT, %3)")
                       .arg(quoteIdentifier(name), quoteIdentifier(rid()), columns.join(QStringLiteral(", "))),
                   {}, context);
  // The shadow keeps identities as they were, so no AUTOINCREMENT there.
  connection_.exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3)")
                       .arg(quoteIdentifier(shadowTableName(name)), quoteIdentifier(rid()), columns.join(QStringLiteral(", "))),
                   {}, context);
  connection_.exec(QStringLiteral("INSERT INTO __catalog_tables (name) VALUES (?)"), {name}, context);
  Statement addField = connection_.prepare(
      QStringLiteral("INSERT INTO __catalog_fields (tbl, seq, name, type, length, decimals) VALUES (?, ?, ?, ?, ?, ?)"), context);
  // i becomes seq, which fields() orders by.
  for (int i = 0; i < fields.size(); ++i) {
    const FieldDef &f = fields[i];
    addField.bindAll({name, i, f.name, fieldTypeName(f.type), f.length, f.decimals});
    addField.exec();
    if (f.type != FieldType::AutoInc) continue;
    // Each AUTOINC field gets a counter starting at 0, so its first number is 1.
    connection_.exec(QStringLiteral("INSERT INTO __autoinc (tbl, field, last) VALUES (?, ?, 0)"), {name, f.name}, context);
    // Triggers, so that rows inserted by plain SQL get their number too. Table and field
    // names are written as literals here because trigger bodies take no parameters.
    const QString match = QStringLiteral("tbl = %1 AND field = %2").arg(sqlLiteral(name), sqlLiteral(f.name));
    // When the insert leaves the field NULL, the counter is raised and its new value written into
    // the row found by identity. Example: last 7, NULL inserted, so last 8 and the field gets 8.
    connection_.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL BEGIN "
                                    "UPDATE __autoinc SET last = last + 1 WHERE %4; "
                                    "UPDATE %2 SET %3 = (SELECT last FROM __autoinc WHERE %4) WHERE %5 = NEW.%5; END")
                         .arg(triggerName(QStringLiteral("ai"), name, f.name), quoteIdentifier(name),
                              quoteIdentifier(f.name), match, quoteIdentifier(rid())),
                     {}, context);
    // An explicit value raises the counter only when it is larger: last 8, insert 20, so last
    // becomes 20; a later insert of 5 leaves it at 20.
    connection_.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NOT NULL BEGIN "
                                    "UPDATE __autoinc SET last = NEW.%3 WHERE %4 AND last < NEW.%3; END")
                         .arg(triggerName(QStringLiteral("ak"), name, f.name), quoteIdentifier(name),
                              quoteIdentifier(f.name), match),
                     {}, context);
  }
  // Table, shadow, catalog rows, counters and triggers land together; a throw before this leaves
  // the transaction uncommitted.
  transaction.commit();
}

void Catalog::createIndex(const QString &table, const IndexDef &index) {
  // The stored spelling names the SQL index; storedName throws TableNotFound for an unknown table.
  const QString name = storedName(table);
  if (index.tag.trimmed().isEmpty() || index.tag.contains(QLatin1Char('|')))
    invalidDefinition(QStringLiteral("Table %1: invalid index tag name \"%2\"").arg(name, index.tag));
  Transaction transaction(connection_);
  // Builds the SQL index before the catalog row, so a key or condition that fails to translate
  // leaves the catalog untouched.
  buildIndex(name, index);
  const QString context = QStringLiteral("Creating index tag %1 of table %2").arg(index.tag, name);
  Statement existing = connection_.prepare(QStringLiteral("SELECT seq FROM __catalog_indexes WHERE tbl = ? AND tag = ?"), context);
  existing.bindAll({name, index.tag});
  // A tag of the same name in any spelling keeps its seq, so its place in indexes() stays; the
  // tag's stored spelling is replaced.
  if (existing.step()) {
    const int seq = existing.value(0).toInt();
    // The lookup is reset before another statement writes to the same table.
    existing.reset();
    connection_.exec(QStringLiteral("UPDATE __catalog_indexes SET tag = ?, expression = ?, condition = ?, options = ? "
                                    "WHERE tbl = ? AND seq = ?"),
                     {index.tag, index.expression, index.condition, indexOptionsText(index), name, seq}, context);
  } else {
    existing.reset();
    // The next seq is one past the table's highest, or 0 for its first tag.
    connection_.exec(QStringLiteral("INSERT INTO __catalog_indexes (tbl, tag, seq, expression, condition, options) "
                                    "VALUES (?, ?, (SELECT IFNULL(MAX(seq), -1) + 1 FROM __catalog_indexes WHERE tbl = ?), ?, ?, ?)"),
                     {name, index.tag, name, index.expression, index.condition, indexOptionsText(index)}, context);
  }
  transaction.commit();
}

void Catalog::buildIndex(const QString &table, const IndexDef &index) {
  const QString context = QStringLiteral("Creating index tag %1 of table %2").arg(index.tag, table);
  // Resolves names against the fields as stored in the catalog.
  const expr::ColumnResolver columns = columnResolver(table);
  std::vector<expr::KeyPart> parts;
  QString condition;
  try {
    parts = expr::indexKeyToSql(index.expression, columns);
    // A blank condition makes a full index; otherwise its params are written in as literals.
    if (!index.condition.trimmed().isEmpty()) condition = inlineParameters(expr::filterToSql(index.condition, columns));
  } catch (const expr::ExprError &error) {
    invalidDefinition(QStringLiteral("%1: %2").arg(context, QString::fromUtf8(error.what())));
  }
  if (parts.empty()) invalidDefinition(context + QStringLiteral(": empty key expression"));
  QStringList terms;
  for (const expr::KeyPart &part : parts)
    terms << part.sql + ((part.descending != index.descending) ? QStringLiteral(" DESC") : QString());
  const QString sqlName = quoteIdentifier(indexSqlName(table, index.tag));
  // Dropping first lets createIndex replace a tag whose SQL index already exists.
  connection_.exec(QStringLiteral("DROP INDEX IF EXISTS ") + sqlName, {}, context);
  QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), sqlName, quoteIdentifier(table),
                         terms.join(QStringLiteral(", ")));
  if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
  connection_.exec(sql, {}, context);
}

void Catalog::dropIndex(const QString &table, const QString &tag) {
  const QString name = storedName(table);
  // The tag must be in the catalog; a missing SQL index alone is not an error.
  if (!index(name, tag))
    throw DbError(ErrorCode::IndexTagNotFound, QStringLiteral("Table %1 has no index tag %2").arg(name, tag));
  const QString context = QStringLiteral("Dropping index tag %1 of table %2").arg(tag, name);
  Transaction transaction(connection_);
  connection_.exec(QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(indexSqlName(name, tag)), {}, context);
  connection_.exec(QStringLiteral("DELETE FROM __catalog_indexes WHERE tbl = ? AND tag = ?"), {name, tag}, context);
  transaction.commit();
}

void Catalog::dropTable(const QString &table) {
  const QString name = storedName(table);
  const QString context = QStringLiteral("Dropping table ") + name;
  Transaction transaction(connection_);
  // Also drops the table's SQL indexes and triggers with it.
  connection_.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(name), {}, context);
  connection_.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(shadowTableName(name)), {}, context);
  // Removes the fields, tags and AUTOINC counters recorded under the name.
  for (const QString &catalogTable : {kFieldsTable, kIndexesTable, kSequenceTable})
    connection_.exec(QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(catalogTable), {name}, context);
  connection_.exec(QStringLiteral("DELETE FROM __catalog_tables WHERE name = ?"), {name}, context);
  transaction.commit();
}

expr::ColumnResolver Catalog::columnResolver(const QString &table, const QString &alias) const {
  return columnResolverFor(fields(table), alias);
}

expr::ColumnResolver columnResolverFor(const QList<FieldDef> &fields, const QString &alias) {
  QHash<QString, expr::ColumnInfo> columns;
  // Example: alias "t" and field "Name" give "t"."Name"; no alias gives "Name".
  const QString prefix = alias.isEmpty() ? QString() : quoteIdentifier(alias) + QLatin1Char('.');
  for (const FieldDef &f : fields)
    columns.insert(f.name.toLower(), expr::ColumnInfo{prefix + quoteIdentifier(f.name), valueType(f.type)});
  // The lambda holds its own copy of the map, so it stays usable after the fields are gone;
  // lookups trim and lower-case, so " NAME " finds "Name".
  return [columns](const QString &name) -> std::optional<expr::ColumnInfo> {
    const auto it = columns.constFind(name.trimmed().toLower());
    if (it == columns.cend()) return std::nullopt;
    return *it;
  };
}

void Catalog::copyRecords(Connection &source, const QString &sourceTable, Connection &target, const QString &targetTable) {
  const QList<FieldDef> sourceFields = source.catalog().fields(sourceTable);
  const QList<FieldDef> targetFields = target.catalog().fields(targetTable);
  const QString sourceName = source.catalog().storedName(sourceTable);
  const QString targetName = target.catalog().storedName(targetTable);
  // Copying a table into itself on the same connection is refused, since its reads would see its
  // own inserts.
  if (&source == &target && sourceName.compare(targetName, Qt::CaseInsensitive) == 0)
    invalidDefinition(QStringLiteral("Cannot copy table %1 into itself").arg(sourceName));

  // Pairs of (source field, target field) with the same name.
  QList<std::pair<FieldDef, FieldDef>> pairs;
  // Pairs follow the target's field order; a source field with no target match is not read.
  for (const FieldDef &t : targetFields)
    for (const FieldDef &s : sourceFields)
      if (s.name.compare(t.name, Qt::CaseInsensitive) == 0) pairs.append({s, t});
  // With no common field nothing is read and no transaction is begun.
  if (pairs.isEmpty()) return;

  QStringList sourceColumns, targetColumns, marks;
  for (const auto &[s, t] : pairs) {
    sourceColumns << quoteIdentifier(s.name);
    targetColumns << quoteIdentifier(t.name);
    marks << QStringLiteral("?");
  }
  const QString context = QStringLiteral("Copying records from %1%2 to %3%4")
                              .arg(source.path(), sourceName, target.path(), targetName);
  // Reads in identity order so the target gets rows in source insertion order; deleted rows live
  // in the shadow table and are not read.
  Statement read = source.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(sourceColumns.join(QStringLiteral(", ")), quoteIdentifier(sourceName),
                                           quoteIdentifier(rid())),
                                  context);
  // Only the target writes, so only the target holds a transaction.
  Transaction transaction(target);
  Statement write = target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoteIdentifier(targetName), targetColumns.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", "))),
                                   context);
  // One-based record number for error messages.
  qint64 row = 0;
  while (read.step()) {
    ++row;
    for (int i = 0; i < pairs.size(); ++i) {
      try {
        // Each value is decoded by its source field's type and encoded for the target field, which
        // may refuse it. Example: a failure on the third row rethrows with the same code and
        // "record 3".
        write.bind(i + 1, encodeValue(pairs[i].second, decodeValue(pairs[i].first, read.value(i)), targetName));
      } catch (const DbError &error) {
        throw DbError(error.code(), QStringLiteral("%1, record %2: %3").arg(context).arg(row).arg(error.message()));
      }
    }
    write.exec();
  }
  // Finishes the source read before the target commits.
  read.reset();
  transaction.commit();
}

} // namespace quenda::db
