/*
 * A Dataset whose cursor is an in-memory snapshot of every row the statement returns. openCursor
 * prepares the statement once, binds the named parameters from params_, steps through all rows,
 * resets the statement, and then builds field definitions. A column takes its definition from the
 * catalog when SQLite reports that it comes from a table of the main database; otherwise the
 * values it holds decide. execSql sends a multi-statement script to the connection together with
 * the assigned parameter values, and runs anything else on the prepared statement. findRow and
 * lookupValue scan the snapshot linearly through matches().
 */
#include "db/query.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/query_rows.h"
#include "db/value_codec.h"
#include <QHash>
#include <sqlite3.h>

namespace quenda::db {
namespace {

// Parameter names are keyed without the colon and in lower case, so " :CustId " and "custid" are
// the same parameter.
QString paramKey(QString name) {
  name = name.trimmed();
  if (name.startsWith(QLatin1Char(':'))) name.remove(0, 1);
  return name.toLower();
}

// Whether text holds more than one statement (a script), as SQLite itself splits it.
bool isScript(sqlite3 *db, const QString &sql) {
  // Only the first statement is compiled, and tail points past it; "SELECT 1; " is one statement,
  // while "DELETE FROM a; DELETE FROM b" is a script.
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
    // SQLite's finalize accepts a null statement, so this is harmless when nothing was compiled.
    sqlite3_finalize(stmt);
    return false;  // the single-statement path reports the error
  }
  sqlite3_finalize(stmt);
  for (; tail && *tail; ++tail)
    if (!QChar::isSpace(uchar(*tail)) && *tail != ';') return true;
  return false;
}

// The definition of a result column that is not a table's field, from the values it holds.
FieldDef definitionFromValues(const QString &name, const std::vector<Row> &rows, int column) {
  // The first value of a handled type decides the type, so a column holding NULL, then an integer,
  // then a real becomes Integer; a column that is all NULL becomes Memo. The column index is the
  // position in the read row, not the statement column.
  for (const Row &row : rows) {
    const QVariant value = row.value(column);
    switch (value.typeId()) {
    case QMetaType::LongLong: return {name, FieldType::Integer, 0, 0};
    case QMetaType::Double: return {name, FieldType::Double, 0, 0};
    case QMetaType::QByteArray: return {name, FieldType::Binary, 0, 0};
    case QMetaType::QString: return {name, FieldType::Memo, 0, 0};
    default: break;
    }
  }
  return {name, FieldType::Memo, 0, 0};
}

} // namespace

Query::Query(Connection &connection, QObject *parent) : Dataset(parent), connection_(&connection) {}

Query::~Query() {
  shutdown();
}

void Query::setConnection(Connection &connection) {
  if (isActive()) stateError(QStringLiteral("Cannot change the connection of an open query"));
  // Dropping the statement compiled on the old connection makes the next prepare() compile on the
  // new one.
  unprepare();
  connection_ = &connection;
}

void Query::setSql(const QString &sql) {
  // The compiled statement belongs to the old text, so it is dropped; parameter values stay in
  // params_.
  close();
  unprepare();
  sql_ = sql;
}

void Query::clearParams() {
  params_.clear();
}

void Query::declareParam(const QString &name, ParamType type) {
  // operator[] creates the entry if it is absent. Declaring again changes the type, and a value
  // that is already assigned is converted at once, so a value that no longer fits fails here
  // rather than at bind time.
  Param &param = params_[paramKey(name)];
  param.name = paramKey(name);
  param.type = type;
  if (param.assigned) param.value = convertParam({param.name, type}, param.value);
}

void Query::declareParams(const QList<ParamDecl> &params) {
  for (const ParamDecl &param : params) declareParam(param.name, param.type);
}

QList<ParamDecl> Query::declaredParams() const {
  QList<ParamDecl> result;
  // Only parameters with a type are listed, not those only given a value through setParam, in the
  // QMap's order of lower-case keys.
  for (const Param &param : params_)
    if (param.type) result << ParamDecl{param.name, *param.type};
  return result;
}

void Query::setParam(const QString &name, const QVariant &value) {
  const QString key = paramKey(name);
  // The lookup uses find rather than operator[], so a conversion that throws leaves params_
  // without a new entry and with the old value.
  auto found = params_.find(key);
  const QVariant converted = found != params_.end() && found->type
                                 ? convertParam({key, *found->type}, value)
                                 : value;
  Param &param = params_[key];
  param.name = key;
  param.value = converted;
  param.assigned = true;
}

QVariant Query::param(const QString &name) const {
  // An unknown name gives a default Param, whose value is a null QVariant.
  return params_.value(paramKey(name)).value;
}

void Query::prepare() {
  // The statement is compiled once and reused by each exec and open until setSql or setConnection
  // unprepares it.
  if (isPrepared()) return;
  statement_ = connection_->prepare(sql_, QStringLiteral("query"));
}

void Query::unprepare() {
  if (isActive()) close();
  statement_ = Statement();
}

void Query::bindParams(Statement &statement) const {
  // Bindings are cleared first, so a throw part-way through leaves no values from the previous
  // run. Then each index from 1 to parameterCount is bound by its name, and a parameter without a
  // name is refused.
  statement.clearBindings();
  for (int i = 1; i <= statement.parameterCount(); ++i) {
    const QString name = statement.parameterName(i);
    if (name.isEmpty())
      throw DbError(ErrorCode::ParameterError, QStringLiteral("Query parameters must be named (:name)"));
    // The name SQLite reports includes the ":" prefix, which paramKey strips: ":CustId" looks up
    // "custid".
    const auto found = params_.find(paramKey(name));
    if (found == params_.end() || !found->assigned)
      throw DbError(ErrorCode::ParameterError, QStringLiteral("No value for parameter %1").arg(name));
    statement.bind(i, found->value);
  }
}

int Query::execSql() {
  if (!connection_->isConnected())
    throw DbError(ErrorCode::NotConnected, QStringLiteral("Query: the database is not connected"));
  if (isScript(connection_->handle(), sql_)) {
    QVariantMap values;
    for (const Param &param : params_)
      if (param.assigned) values.insert(param.name, param.value);
    // sqlite3_total_changes64 counts the connection's changes since it opened, so the difference
    // before and after the script gives the rows the script changed.
    const qint64 before = sqlite3_total_changes64(connection_->handle());
    connection_->execScript(sql_, values, QStringLiteral("query"));
    return int(sqlite3_total_changes64(connection_->handle()) - before);
  }
  prepare();
  bindParams(statement_);
  return statement_.exec();
}

std::unique_ptr<DatasetCursor> Query::openCursor() {
  if (!connection_->isConnected())
    throw DbError(ErrorCode::NotConnected, QStringLiteral("Query: the database is not connected"));
  prepare();
  bindParams(statement_);

  // The hidden row identity stays hidden also from "SELECT *".
  QList<int> columns;
  // Keeping the list of column indexes lets Row::read copy only the kept columns, so value i of a
  // row belongs to statement column columns[i].
  for (int c = 0; c < statement_.columnCount(); ++c)
    if (statement_.originColumn(c) != QLatin1String(kRowIdColumn)) columns << c;

  std::vector<Row> rows;
  try {
    while (statement_.step()) {
      // A row's id is its 1-based place in the result, which is what QueryRows::gotoId maps back
      // to index id - 1.
      rows.emplace_back(qint64(rows.size()) + 1);
      rows.back().read(statement_.handle(), columns);
    }
  } catch (...) {
    statement_.reset();
    throw;
  }
  // After all rows are read the statement stays prepared, and the next open binds it afresh.
  statement_.reset();

  // Each origin table's fields are read once per open, however many columns come from it.
  Catalog &catalog = connection_->catalog();
  QHash<QString, QList<FieldDef>> tables;
  // Table names are keyed in lower case; a table the catalog does not know yields an empty list,
  // so its columns fall back to their values.
  auto fieldsOf = [&](const QString &table) -> const QList<FieldDef> & {
    auto found = tables.find(table.toLower());
    if (found == tables.end())
      found = tables.insert(table.toLower(), catalog.tableExists(table) ? catalog.fields(table) : QList<FieldDef>());
    return *found;
  };
  QList<FieldDef> defs;
  QVector<bool> asStored;
  for (int i = 0; i < columns.size(); ++i) {
    const int c = columns[i];
    const QString name = statement_.columnName(c);
    const QString table = statement_.originTable(c);
    const char *database = sqlite3_column_database_name(statement_.handle(), c);
    std::optional<FieldDef> def;
    // Only columns taken straight from a table of the "main" database use the catalog; expressions
    // have no origin table, and columns of other databases fall back to their values.
    if (!table.isEmpty() && database && qstrcmp(database, "main") == 0) {
      for (const FieldDef &candidate : fieldsOf(table))
        if (candidate.name.compare(statement_.originColumn(c), Qt::CaseInsensitive) == 0) def = candidate;
    }
    // The catalog's type and width are kept under the result column's name, so "SELECT qty AS
    // amount" gives a field named amount with qty's definition.
    if (def) def->name = name;
    // The index i, not c, is used because the rows hold only the kept columns.
    defs << (def ? *def : definitionFromValues(name, rows, i));
    asStored << !def.has_value();
  }
  setDataFields(defs, asStored);

  auto cursor = std::make_unique<QueryRows>(std::move(rows));
  // The dataset owns the cursor through the returned pointer; rows_ only observes it and is
  // cleared by closeCursor.
  rows_ = cursor.get();
  return cursor;
}

void Query::closeCursor() {
  rows_ = nullptr;
}

bool Query::matches(const Field &field, const Row &row, const QVariant &value,
                    LocateOptions options) const {
  const QVariant stored = row.value(field.slot());
  // The search value is brought by encodeForType to the form of stored values for the field's
  // type, so both sides are compared in stored form.
  const QVariant wanted = encodeForType(valueType(field.type()), value);
  // Both a null and an empty text mean "look for null": they match only a null stored value, and a
  // null stored value matches nothing else.
  const bool wantNull = wanted.isNull() ||
                        (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty());
  if (stored.isNull()) return wantNull;
  if (wantNull) return false;
  // If either side is text, the comparison is on text. PartialKey turns it into a prefix match, so
  // stored "Smithson" matches "smith" under PartialKey with CaseInsensitive.
  if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString) {
    const QString text = stored.toString();
    const QString key = wanted.toString();
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                    : Qt::CaseSensitive;
    return options.testFlag(LocateOption::PartialKey) ? text.startsWith(key, cs)
                                                       : text.compare(key, cs) == 0;
  }
  // Any other pair matches only when QVariant::compare finds the two equivalent; an unordered
  // result does not match.
  return QVariant::compare(stored, wanted) == QPartialOrdering::Equivalent;
}

qint64 Query::findRow(const Field &field, const QVariant &value, LocateOptions options) {
  // The scan runs in result order and returns the first match's id; 0 means no match, because ids
  // start at 1.
  for (const Row &row : rows_->rows())
    if (matches(field, row, value, options)) return row.id;
  return 0;
}

QVariant Query::lookupValue(const QList<Field *> &keys, const QVariantList &values,
                            const Field &result) {
  // Only a data field has a column in the row to read.
  if (result.kind() != FieldKind::Data)
    stateError(QStringLiteral("Cannot look up the calculated field %1").arg(result.name()));
  for (const Row &row : rows_->rows()) {
    bool all = true;
    // Keys and values pair up by index and are matched exactly and case-sensitively. The first row
    // where all keys match gives the result, and no match gives a null QVariant; an empty key list
    // matches the first row.
    for (int i = 0; all && i < keys.size(); ++i) all = matches(*keys[i], row, values[i], {});
    if (all) return storedToValue(result, row.value(result.slot()));
  }
  return {};
}

} // namespace quenda::db
