#include "storage/structure_file.h"
#include "storage/storage_error.h"
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace quenda::storage {

namespace {

const QString kInvalid = QStringLiteral("Invalid Structure File");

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
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
      out.append({line.trimmed(), {}});
    else
      out.append({line.left(blank).trimmed(), line.mid(blank + 1).trimmed()});
  }
  return out;
}

[[noreturn]] void fail(const StructureTable &table, const QString &detail) {
  throw StorageError(QStringLiteral("%1: table %2: %3").arg(kInvalid, table.name, detail));
}

int parseCount(const StructureTable &table, const QString &argument, const QString &item) {
  bool ok = false;
  const int value = item.trimmed().toInt(&ok);
  if (!ok || value < 0)
    fail(table, QStringLiteral("\"%1\" has no valid width").arg(argument));
  return value;
}

StructureField parseField(const StructureTable &table, const QString &argument) {
  if (!argument.endsWith(u';'))
    fail(table, QStringLiteral("\"%1\" does not end with \";\"").arg(argument));
  const QStringList items = argument.chopped(1).split(u'|');
  if (items.size() != 4 || items[0].trimmed().isEmpty())
    fail(table, QStringLiteral("\"%1\" is not name|TYPE|length|decimals;").arg(argument));
  StructureField field;
  field.argument = argument;
  field.name = items[0].trimmed();
  field.type = items[1].trimmed().toUpper();
  if (!knownFieldTypes().contains(field.type))
    fail(table, QStringLiteral("field %1 has the unknown type \"%2\"").arg(field.name, field.type));
  field.length = parseCount(table, argument, items[2]);
  field.decimals = parseCount(table, argument, items[3]);
  if ((field.type == u"CHARACTER" || field.type == u"VARCHAR") && field.length == 0)
    fail(table, QStringLiteral("text field %1 has no length").arg(field.name));
  if (field.type == u"NUMERIC" && (field.length == 0 || field.decimals >= field.length))
    fail(table, QStringLiteral("decimal field %1 has no room for its digits").arg(field.name));
  return field;
}

StructureIndex parseIndex(const StructureTable &table, const QString &argument) {
  const QStringList items = argument.split(u'|');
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
  for (const QString &option : inner.split(u',', Qt::SkipEmptyParts)) {
    const QString name = option.trimmed().toUpper();
    if (!kOptionOrder.contains(name))
      fail(table, QStringLiteral("tag %1 has the unknown option \"%2\"").arg(index.tag, name));
    if (!index.options.contains(name))
      index.options.append(name);
  }
  std::sort(index.options.begin(), index.options.end(), [](const QString &a, const QString &b) {
    return kOptionOrder.indexOf(a) < kOptionOrder.indexOf(b);
  });
  return index;
}

void checkTable(const StructureTable &table) {
  if (table.fields.isEmpty())
    fail(table, QStringLiteral("no fields"));
  QSet<QString> names;
  for (const StructureField &field : table.fields) {
    const QString key = field.name.toUpper();
    if (names.contains(key))
      fail(table, QStringLiteral("field %1 is listed twice").arg(field.name));
    names.insert(key);
  }
  QSet<QString> tags;
  for (const StructureIndex &index : table.indexes) {
    const QString tag = index.tag.toUpper();
    if (tags.contains(tag))
      fail(table, QStringLiteral("index tag %1 is listed twice").arg(index.tag));
    tags.insert(tag);
    for (const QString &key : index.keyFields())
      if (!names.contains(key.toUpper()))
        fail(table, QStringLiteral("index tag %1 names the missing field \"%2\"").arg(index.tag, key));
  }
}

// Reads one table from "TABLE_BEGIN" (already consumed) to its "INDEX_END".
StructureTable readTable(const QList<Statement> &statements, qsizetype &pos) {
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

} // namespace

QStringList StructureIndex::keyFields() const {
  // Field names in the key: identifiers that are not function names and not inside quotes,
  // so "COMP_ID;SeqNo" and "UPPER(NAME)" both name their fields.
  static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'"));
  static const QRegularExpression identifier(
      QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\b(?!\\s*\\()"));
  QString text = expression;
  text.replace(quoted, QStringLiteral(" "));
  QStringList keys;
  auto it = identifier.globalMatch(text);
  while (it.hasNext())
    keys.append(it.next().captured(1));
  return keys;
}

QString StructureTable::baseName() const { return name.section(u'.', 0, 0); }

QString StructureField::spec() const {
  return QStringLiteral("%1|%2|%3|%4;").arg(name, type).arg(length).arg(decimals);
}

QString StructureIndex::spec() const {
  return QStringList{tag, expression, condition, optionsText(options)}.join(u'|');
}

QString StructureTable::fieldText() const {
  QString text;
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
  while (pos < statements.size() && statements[pos].keyword != u"ALIAS")
    ++pos;
  if (pos == statements.size())
    throw StorageError(kInvalid);
  StructureFile file;
  const QString type = statements[pos].argument.section(u'|', 2, 2).trimmed().toUpper();
  file.tableType = type.isEmpty() ? QChar(u'A') : type.at(0);
  QSet<QString> names;
  for (++pos; pos < statements.size();) {
    if (statements[pos++].keyword != u"TABLE_BEGIN")
      continue;
    StructureTable table = readTable(statements, pos);
    if (!table.name.isEmpty() && names.contains(table.baseName()))
      throw StorageError(QStringLiteral("%1: table %2 is listed twice").arg(kInvalid, table.name));
    names.insert(table.baseName());
    file.tables.append(table);
  }
  return file;
}

StructureFile StructureFile::load(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw StorageError(QStringLiteral("Unable to read the structure file \"%1\": %2")
                           .arg(path, file.errorString()));
  return parse(QString::fromUtf8(file.readAll()));
}

const StructureTable *StructureFile::table(const QString &baseName) const {
  for (const StructureTable &t : tables)
    if (t.baseName().compare(baseName, Qt::CaseInsensitive) == 0)
      return &t;
  return nullptr;
}

QString optionsText(const QStringList &options) {
  return u'[' + options.join(u',') + u']';
}

const QStringList &knownFieldTypes() {
  static const QStringList types = {
      QStringLiteral("LOGICAL"),   QStringLiteral("NUMERIC"),     QStringLiteral("DATE"),
      QStringLiteral("CHARACTER"), QStringLiteral("MEMO"),        QStringLiteral("BINARY"),
      QStringLiteral("VARCHAR"),   QStringLiteral("COMPACTDATE"), QStringLiteral("DOUBLE"),
      QStringLiteral("INTEGER"),   QStringLiteral("SHORTINT"),    QStringLiteral("TIME"),
      QStringLiteral("TIMESTAMP"), QStringLiteral("AUTOINC"),     QStringLiteral("RAW"),
      QStringLiteral("CURDOUBLE"), QStringLiteral("MONEY")};
  return types;
}

int dayNumberOf(const QDate &date) {
  return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

int ReadStructureRevision(const QString &path, const QDate &today) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw StorageError(QStringLiteral("Unable to read the structure file \"%1\": %2")
                           .arg(path, file.errorString()));
  for (const Statement &s : splitStatements(QString::fromUtf8(file.readAll()))) {
    if (s.keyword != u"REVDATE")
      continue;
    bool ok = false;
    const int revision = s.argument.toInt(&ok);
    if (!ok)
      throw StorageError(QStringLiteral("%1: REVDATE \"%2\" is not a whole number")
                             .arg(kInvalid, s.argument));
    return revision;
  }
  return dayNumberOf(today);
}

} // namespace quenda::storage
