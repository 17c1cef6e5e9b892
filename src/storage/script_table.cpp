/*
 * Turns a folder of .sql sources into the rows of the script table and reads single scripts back
 * from it. parseScriptSource takes the id from the file name, reads the leading comment lines for
 * the name and the parameter declarations, and keeps the rest as the statement. buildScriptTable
 * parses every source before it touches the database, then drops and recreates the table with its
 * tag and inserts all rows before the single commit. loadScript looks up one upper-case id and
 * turns its stored parameter lines into declarations.
 */
#include "storage/script_table.h"
#include "base/path_helpers.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/transaction.h"
#include "storage/storage_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quenda::storage {

namespace {

// These widths are both the column widths in scriptFields and the limits parseScriptSource checks,
// so a parsed script always fits its row.
constexpr int kIdWidth = 15;
constexpr int kNameWidth = 40;

[[noreturn]] void fail(const QString &fileName, const QString &detail) {
  throw StorageError(QStringLiteral("Script %1: %2").arg(fileName, detail));
}

const QList<db::FieldDef> &scriptFields() {
  static const QList<db::FieldDef> fields = {
      {QStringLiteral("ScriptID"), db::FieldType::Character, kIdWidth, 0},
      {QStringLiteral("Name"), db::FieldType::Character, kNameWidth, 0},
      {QStringLiteral("SQL"), db::FieldType::Memo, 9, 0},
      {QStringLiteral("ParamList"), db::FieldType::Memo, 9, 0}};
  return fields;
}

} // namespace

ScriptSource parseScriptSource(const QString &fileName, const QString &text) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  static const QRegularExpression paramLine(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=([DSINdsin])$"));
  ScriptSource script;
  // completeBaseName drops only the last suffix: "tsAppendSurv.sql" gives "TSAPPENDSURV", and
  // "a.b.sql" gives "A.B".
  script.id = QFileInfo(fileName).completeBaseName().toUpper();
  if (script.id.isEmpty() || script.id.size() > kIdWidth)
    fail(fileName, QStringLiteral("the id must have 1 to %1 characters").arg(kIdWidth));

  const QStringList lines = text.split(lineEnd);
  // After the loop, body is the index of the first line that is neither blank nor a comment; when
  // every line is a comment it equals lines.size(), the statement comes out empty, and parsing
  // fails.
  qsizetype body = 0;
  QStringList params;
  for (; body < lines.size(); ++body) {
    const QString line = lines[body].trimmed();
    if (line.isEmpty())
      continue;
    if (!line.startsWith(QStringLiteral("--")))
      break;
    const QString comment = line.mid(2).trimmed();
    // Only "name:" and "param:" are read, case-sensitively; a later name line overrides an earlier
    // one, and other header comments are dropped.
    if (comment.startsWith(QStringLiteral("name:"))) {
      script.name = comment.mid(5).trimmed();
    } else if (comment.startsWith(QStringLiteral("param:"))) {
      const QString param = comment.mid(6).trimmed();
      // The match runs on the trimmed text, so "pSheetNo=I" passes while "pSheetNo = I" fails;
      // lower-case type letters are accepted as well.
      if (!paramLine.match(param).hasMatch())
        fail(fileName, QStringLiteral("\"%1\" is not a parameter line name=D, S, I or N").arg(param));
      params.append(param);
    }
  }
  if (script.name.size() > kNameWidth)
    fail(fileName, QStringLiteral("the name is longer than %1 characters").arg(kNameWidth));
  // The body is rejoined with "\n", so a source with CRLF endings is stored with LF only.
  script.sql = lines.mid(body).join(u'\n').trimmed();
  if (script.sql.isEmpty())
    fail(fileName, QStringLiteral("no statement"));
  script.paramList = params.join(u'\n');
  return script;
}

int buildScriptTable(const QString &sourceFolder, const QString &folder) {
  QList<ScriptSource> scripts;
  const QDir sources(sourceFolder);
  // Sorting by name fixes the insert order, and an unreadable file throws before the database is
  // opened.
  for (const QString &fileName : sources.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile file(sources.filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
      fail(fileName, file.errorString());
    scripts.append(parseScriptSource(fileName, QString::fromUtf8(file.readAll())));
  }

  QDir().mkpath(folder);
  db::Connection home;
  home.setPath(IncludeBackslash(folder));
  home.connectDatabase();
  db::Transaction transaction(home);
  db::Catalog &catalog = home.catalog();
  if (catalog.tableExists(kScriptTable))
    catalog.dropTable(kScriptTable);
  catalog.createTable(kScriptTable, scriptFields());
  // In the order StructureIndex::def fills an IndexDef (tag, expression, condition, compound,
  // custom, descending, unique), this makes the unique tag BYID on ScriptID.
  catalog.createIndex(kScriptTable, {QStringLiteral("BYID"), QStringLiteral("ScriptID"), {},
                                     false, false, false, true});
  db::Statement insert = home.prepare(
      QStringLiteral("INSERT INTO %1 (ScriptID, Name, %2, ParamList) VALUES (?, ?, ?, ?)")
          .arg(db::quoteIdentifier(kScriptTable), db::quoteIdentifier(QStringLiteral("SQL"))),
      QStringLiteral("Storing the SQL scripts"));
  for (const ScriptSource &s : scripts) {
    // An empty name or parameter list is stored as NULL rather than as an empty text.
    insert.bindAll({s.id, s.name.isEmpty() ? QVariant() : QVariant(s.name), s.sql,
                    s.paramList.isEmpty() ? QVariant() : QVariant(s.paramList)});
    insert.exec();
  }
  transaction.commit();
  return int(scripts.size());
}

std::optional<StoredScript> loadScript(db::Connection &home, const QString &scriptId) {
  db::Statement query = home.prepare(
      QStringLiteral("SELECT %2, ParamList FROM %1 WHERE ScriptID = ?")
          .arg(db::quoteIdentifier(kScriptTable), db::quoteIdentifier(QStringLiteral("SQL"))),
      QStringLiteral("Loading the SQL script ") + scriptId);
  // The id is trimmed and upper-cased the way parseScriptSource stores it, so " tsAppendSurv "
  // finds TSAPPENDSURV; a missing row gives nullopt.
  query.bind(1, scriptId.trimmed().toUpper());
  if (!query.step())
    return std::nullopt;
  return StoredScript{query.value(0).toString(), db::parseParamList(query.value(1).toString())};
}

} // namespace quenda::storage
