/*
 * Parses the line-based structure file into tables of fields and index tags and checks each table
 * before it is accepted. splitStatements cuts every line into a keyword and an argument. parse
 * skips ahead to the ALIAS line, takes the table type from it, then hands each TABLE_BEGIN to
 * readTable, which expects TABLE, then FIELD lines up to FIELD_END, then INDEX lines up to
 * INDEX_END, and calls checkTable at the end. The parsed fields and tags become the db layer's
 * FieldDef and IndexDef through def(), and their spec texts are what the structure check compares
 * with the catalog.
 */
#include "storage/structure_file.h"
#include "base/day_numbers.h"
#include "db/catalog.h"
#include "db/db_error.h"
#include "storage/storage_error.h"
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace quenda::storage {

namespace {

// The bare text is raised when statements come out of order; detailed messages start with it.
const QString kInvalid = QStringLiteral("Invalid Structure File");

// This list is both the set of accepted options and the order they are sorted into, so "[unique,
// compound]" and "[COMPOUND,UNIQUE]" give the same options and the same spec.
const QStringList kOptionOrder = {QStringLiteral("COMPOUND"), QStringLiteral("CUSTOM"),
                                  QStringLiteral("DESCENDING"), QStringLiteral("UNIQUE")};

// A statement: the text before the first blank is the keyword, the rest its argument.
struct Statement {
  QString keyword;
  QString argument;
};

QList<Statement> splitStatements(const QString &text) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  QList<Statement> out;
  for (const QString &line : text.split(lineEnd)) {
    // The line is cut at its first space: "FIELD NAME|CHARACTER|40|0;" gives the keyword FIELD and
    // the argument "NAME|CHARACTER|40|0;"; a line without a space is all keyword.
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
      out.append({line.trimmed(), {}});
    else
      out.append({line.left(blank).trimmed(), line.mid(blank + 1).trimmed()});
  }
  return out;
}

[[noreturn]] void fail(const StructureTable &table, const QString &detail) {
  // For example "Invalid Structure File: table NAMES.ADT: text field NAME has no length".
  throw StorageError(QStringLiteral("%1: table %2: %3").arg(kInvalid, table.name, detail));
}

int parseCount(const StructureTable &table, const QString &argument, const QString &item) {
  bool ok = false;
  const int value = item.trimmed().toInt(&ok);
  // Zero passes here; callers decide where a zero width is wrong.
  if (!ok || value < 0)
    fail(table, QStringLiteral("\"%1\" has no valid width").arg(argument));
  return value;
}

StructureField parseField(const StructureTable &table, const QString &argument) {
  if (!argument.endsWith(u';'))
    fail(table, QStringLiteral("\"%1\" does not end with \";\"").arg(argument));
  // "NAME|character|40|0;" gives the name NAME, the type CHARACTER, the length 40 and the decimals
  // 0; the name keeps its case.
  const QStringList items = argument.chopped(1).split(u'|');
  if (items.size() != 4 || items[0].trimmed().isEmpty())
    fail(table, QStringLiteral("\"%1\" is not name|TYPE|length|decimals;").arg(argument));
  StructureField field;
  field.argument = argument;
  field.name = items[0].trimmed();
  field.type = items[1].trimmed().toUpper();
  if (!db::parseFieldType(field.type))
    fail(table, QStringLiteral("field %1 has the unknown type \"%2\"").arg(field.name, field.type));
  field.length = parseCount(table, argument, items[2]);
  field.decimals = parseCount(table, argument, items[3]);
  if ((field.type == u"CHARACTER" || field.type == u"VARCHAR") && field.length == 0)
    fail(table, QStringLiteral("text field %1 has no length").arg(field.name));
  // The decimals must leave at least one digit: length 5 with 2 decimals passes, while 5 with 5 is
  // refused.
  if (field.type == u"NUMERIC" && (field.length == 0 || field.decimals >= field.length))
    fail(table, QStringLiteral("decimal field %1 has no room for its digits").arg(field.name));
  return field;
}

StructureIndex parseIndex(const StructureTable &table, const QString &argument) {
  const QStringList items = argument.split(u'|');
  // The condition may be empty but its bar must be there, as in "BYID|ScriptID||[UNIQUE]".
  if (items.size() != 4 || items[0].trimmed().isEmpty() || items[1].trimmed().isEmpty())
    fail(table, QStringLiteral("\"%1\" is not tag|expression|condition|[options]").arg(argument));
  QString optionList = items[3].trimmed();
  if (!optionList.startsWith(u'[') || !optionList.endsWith(u']'))
    fail(table, QStringLiteral("the options of \"%1\" are not in brackets").arg(argument));
  StructureIndex index;
  index.argument = argument;
  index.tag = items[0].trimmed();
  index.expression = items[1].trimmed();
  index.condition = items[2].trimmed();
  const QString inner = optionList.mid(1, optionList.size() - 2);
  // Empty entries are skipped, so "[]" gives no options, and a repeated option is kept once.
  for (const QString &option : inner.split(u',', Qt::SkipEmptyParts)) {
    const QString name = option.trimmed().toUpper();
    if (!kOptionOrder.contains(name))
      fail(table, QStringLiteral("tag %1 has the unknown option \"%2\"").arg(index.tag, name));
    if (!index.options.contains(name))
      index.options.append(name);
  }
  // Every option is in kOptionOrder by now, so indexOf never returns -1 here.
  std::sort(index.options.begin(), index.options.end(), [](const QString &a, const QString &b) {
    return kOptionOrder.indexOf(a) < kOptionOrder.indexOf(b);
  });
  return index;
}

// Names match without regard to case, as the engine matches them.
void addUnique(const StructureTable &table, QSet<QString> &seen, const QString &what,
               const QString &name) {
  // Upper-casing makes "Name" and "NAME" collide.
  const QString key = name.toUpper();
  if (seen.contains(key))
    fail(table, QStringLiteral("%1 %2 is listed twice").arg(what, name));
  seen.insert(key);
}

void checkTable(const StructureTable &table) {
  if (table.fields.isEmpty())
    fail(table, QStringLiteral("no fields"));
  QSet<QString> names;
  for (const StructureField &field : table.fields)
    addUnique(table, names, QStringLiteral("field"), field.name);
  QSet<QString> tags;
  for (const StructureIndex &index : table.indexes) {
    addUnique(table, tags, QStringLiteral("index tag"), index.tag);
    // Key fields are matched against the upper-cased field names, so a key may differ in case from
    // its field.
    for (const QString &key : index.keyFields())
      if (!names.contains(key.toUpper()))
        fail(table, QStringLiteral("index tag %1 names the missing field \"%2\"").arg(index.tag, key));
  }
  // Everything else the engine would refuse half-way through a repair: its hidden names, key
  // expressions it cannot build (a part reading no field), conditions it cannot translate.
  QList<db::IndexDef> indexes;
  for (const StructureIndex &index : table.indexes)
    indexes.append(index.def());
  // A table whose TABLE line gives no name is checked under the name TABLE.
  const QString name = table.baseName().isEmpty() ? QStringLiteral("TABLE") : table.baseName();
  try {
    db::Catalog::checkDefinition(name, table.fieldDefs(), indexes);
  } catch (const db::DbError &error) {
    QString detail = error.message();
    // fail adds its own table prefix, so the engine's leading "Table NAMES: " is cut off to avoid
    // naming the table twice.
    const QString own = QStringLiteral("Table %1: ").arg(name);
    if (detail.startsWith(own))
      detail.remove(0, own.size());
    fail(table, detail);
  }
}

// Reads one table from "TABLE_BEGIN" (already consumed) to its "INDEX_END".
StructureTable readTable(const QList<Statement> &statements, qsizetype &pos) {
  // The part only moves forward; a structural keyword out of its part raises the bare kInvalid,
  // while other lines are skipped even between fields.
  enum class Part { Name, Fields, Indexes };
  Part part = Part::Name;
  StructureTable table;
  for (; pos < statements.size(); ++pos) {
    const Statement &s = statements[pos];
    const QString &k = s.keyword;
    const bool structural = k == u"TABLE_BEGIN" || k == u"TABLE" || k == u"FIELD" ||
                            k == u"FIELD_END" || k == u"INDEX" || k == u"INDEX_END";
    if (!structural)
      continue; // free text between statements
    switch (part) {
    case Part::Name:
      if (k != u"TABLE")
        throw StorageError(kInvalid);
      // The name is upper-cased, and the password is everything after the first bar, untrimmed.
      table.name = s.argument.section(u'|', 0, 0).trimmed().toUpper();
      table.password = s.argument.section(u'|', 1);
      part = Part::Fields;
      break;
    case Part::Fields:
      if (k == u"FIELD")
        table.fields.append(parseField(table, s.argument));
      else if (k == u"FIELD_END")
        part = Part::Indexes;
      else
        throw StorageError(kInvalid);
      break;
    case Part::Indexes:
      if (k == u"INDEX")
        table.indexes.append(parseIndex(table, s.argument));
      else if (k == u"INDEX_END") {
        // pos is moved past INDEX_END so that parse continues with the next statement; running out
        // of statements before it ends at the throw below.
        ++pos;
        checkTable(table);
        return table;
      } else
        throw StorageError(kInvalid);
      break;
    }
  }
  throw StorageError(kInvalid);
}

QString readStructureText(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw StorageError(QStringLiteral("Unable to read the structure file \"%1\": %2")
                           .arg(path, file.errorString()));
  return QString::fromUtf8(file.readAll());
}

} // namespace

// Numbers never match, since an identifier must start with a letter or an underscore.
QStringList StructureIndex::keyFields() const {
  // Field names in the key: identifiers that are not function names and not inside quotes,
  // so "COMP_ID;SeqNo" and "UPPER(NAME)" both name their fields.
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'"));
  static const QRegularExpression identifier(
      QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\b(?!\\s*\\()"));
  QString text = expression;
  // Quoted literals become a blank, so the words inside them are not taken for fields.
  text.replace(quoted, QStringLiteral(" "));
  QStringList keys;
  auto it = identifier.globalMatch(text);
  while (it.hasNext())
    keys.append(it.next().captured(1));
  return keys;
}

// "NAMES.ADT" gives "NAMES", and a name without a dot is returned whole.
QString StructureTable::baseName() const { return name.section(u'.', 0, 0); }

db::FieldDef StructureField::def() const {
  // The type was checked when the file was read.
  return {name, db::parseFieldType(type).value(), length, decimals};
}

QString StructureField::spec() const { return db::fieldSpec(def()); }

db::IndexDef StructureIndex::def() const {
  return {tag,
          expression,
          condition,
          hasOption(QStringLiteral("COMPOUND")),
          hasOption(QStringLiteral("CUSTOM")),
          hasOption(QStringLiteral("DESCENDING")),
          hasOption(QStringLiteral("UNIQUE"))};
}

QString StructureIndex::spec() const { return db::indexSpec(def()); }

QList<db::FieldDef> StructureTable::fieldDefs() const {
  QList<db::FieldDef> defs;
  for (const StructureField &field : fields)
    defs.append(field.def());
  return defs;
}

QString StructureTable::fieldText() const {
  QString text;
  // Each field's spec has its bars turned into commas, and the specs are appended without a
  // separator.
  for (const StructureField &field : fields)
    text += field.spec().replace(u'|', u',');
  return text;
}

QStringList StructureTable::indexList() const {
  QStringList list;
  for (const StructureIndex &index : indexes)
    list.append(index.spec());
  return list;
}

StructureFile StructureFile::parse(const QString &text) {
  const QList<Statement> statements = splitStatements(text);
  qsizetype pos = 0;
  // Anything before the ALIAS line is ignored; a file without one is invalid.
  while (pos < statements.size() && statements[pos].keyword != u"ALIAS")
    ++pos;
  if (pos == statements.size())
    throw StorageError(kInvalid);
  StructureFile file;
  const QString type = statements[pos].argument.section(u'|', 2, 2).trimmed().toUpper();
  // The type is the first letter of ALIAS's third bar-separated part, upper-cased, with 'A' when
  // that part is empty.
  file.tableType = type.isEmpty() ? QChar(u'A') : type.at(0);
  QSet<QString> names;
  for (++pos; pos < statements.size();) {
    // Lines between tables other than TABLE_BEGIN are skipped, and readTable leaves pos after
    // INDEX_END.
    if (statements[pos++].keyword != u"TABLE_BEGIN")
      continue;
    StructureTable table = readTable(statements, pos);
    // Base names come from upper-cased names, so "names.adt" and "NAMES.DBF" count as the same
    // table; a table with no name is not checked for a twin.
    if (!table.name.isEmpty() && names.contains(table.baseName()))
      throw StorageError(QStringLiteral("%1: table %2 is listed twice").arg(kInvalid, table.name));
    names.insert(table.baseName());
    file.tables.append(table);
  }
  return file;
}

StructureFile StructureFile::load(const QString &path) {
  return parse(readStructureText(path));
}

// The match ignores case, and the pointer is into tables, so it stays valid only while tables is
// unchanged; it is null when no table matches.
const StructureTable *StructureFile::table(const QString &baseName) const {
  for (const StructureTable &t : tables)
    if (t.baseName().compare(baseName, Qt::CaseInsensitive) == 0)
      return &t;
  return nullptr;
}

QString optionsText(const QStringList &options) {
  // {"COMPOUND","UNIQUE"} gives "[COMPOUND,UNIQUE]", and no options give "[]".
  return u'[' + options.join(u',') + u']';
}

int ReadStructureRevision(const QString &path, const QDate &today) {
  // Only the statements are split, not parsed, so a file that parse would reject can still give
  // its revision; the first REVDATE wins.
  for (const Statement &s : splitStatements(readStructureText(path))) {
    if (s.keyword != u"REVDATE")
      continue;
    bool ok = false;
    const int revision = s.argument.toInt(&ok);
    if (!ok)
      throw StorageError(QStringLiteral("%1: REVDATE \"%2\" is not a whole number")
                             .arg(kInvalid, s.argument));
    return revision;
  }
  // Without a REVDATE, today's day number stands as the revision.
  return static_cast<int>(DateToDayNumber(today));
}

} // namespace quenda::storage
