#pragma once
#include "db/sql_params.h"
#include <QList>
#include <QString>
#include <optional>

namespace quenda::db {
class Connection;
}

namespace quenda::storage {

// The stored SQL scripts live in the table "SQL" of the program folder's database. They are
// written as readable sources, one file per script named after its id ("tsAppendSurv.sql"):
// a header of comment lines, then the statement(s):
//
//   -- name: Data sheet lines from a surveillance
//   -- param: pSheetNo=I
//   -- param: pSurvID=S
//   INSERT INTO ...
//
// Parameter types are the letters D (date), S (text), I (integer) and N (floating point).
// Other header comments are dropped; comments inside the statement stay.

inline const QString kScriptTable = QStringLiteral("SQL");

struct ScriptSource {
  QString id;         // upper case, at most 15 characters
  QString name;       // at most 40 characters
  QString sql;
  QString paramList;  // "name=T" lines, as the script table stores them
};

// Reads one source; fileName gives the id. StorageError naming the file for a missing
// statement, an id or name too long for the table, or a malformed parameter line.
ScriptSource parseScriptSource(const QString &fileName, const QString &text);

// Replaces the script table in folder's database (creating the folder when missing) by the
// scripts of sourceFolder/*.sql, in one transaction. Returns the number of scripts.
int buildScriptTable(const QString &sourceFolder, const QString &folder);

struct StoredScript {
  QString sql;
  QList<db::ParamDecl> params;
};

// The script with that id (matched as upper case) from the program folder's database;
// nullopt when there is none.
std::optional<StoredScript> loadScript(db::Connection &home, const QString &scriptId);

} // namespace quenda::storage
