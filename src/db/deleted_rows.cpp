/*
 * Soft-deletes rows by moving them, identity column included, between a table and its shadow table
 * inside one transaction, and searches, counts and purges the shadow. Each public method
 * normalises the name with tableBaseName and derives the shadow's name from that result, so both
 * tables are reached from one name. findDeleted builds its WHERE clause from the index tag's key
 * expression and condition through the expression translator.
 */
#include "db/deleted_rows.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/transaction.h"
#include "db/value_codec.h"

namespace quenda::db {
namespace {

QString rid() { return quoteIdentifier(QString::fromLatin1(kRowIdColumn)); }

// "__rid", "F1", "F2", ... : the full column list of a table and its shadow.
QString columnList(Connection &connection, const QString &table) {
  // The identity column comes first, then the catalog's fields in catalog order; the same list is
  // both the INSERT target and the SELECT source, so values line up by name, not by physical
  // column order.
  QStringList columns{rid()};
  for (const FieldDef &f : connection.catalog().fields(table)) columns << quoteIdentifier(f.name);
  return columns.join(QStringLiteral(", "));
}

// Moves one row between a table and its shadow; false when from has no such row.
bool moveRow(Connection &connection, const QString &from, const QString &to, const QString &columns, qint64 rowId,
             const QString &context) {
  Transaction transaction(connection);
  const int moved = connection.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4 = ?")
                                        .arg(quoteIdentifier(to), columns, quoteIdentifier(from), rid()),
                                    {rowId}, context);
  // Nothing was copied, so the method returns before commit and the DELETE never runs.
  if (moved == 0) return false;
  // The source row is deleted only after its copy landed, and commit is reached only after both
  // statements ran, so a committed move leaves the row in exactly one of the two tables.
  connection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(from), rid()), {rowId}, context);
  transaction.commit();
  return true;
}

} // namespace

DeletedRows::DeletedRows(Connection &connection) : connection_(connection) {}

void DeletedRows::remove(const QString &table, qint64 rowId) {
  const QString name = tableBaseName(table);
  const QString context = QStringLiteral("Deleting record %1 of table %2").arg(rowId).arg(name);
  if (!moveRow(connection_, name, Catalog::shadowTableName(name), columnList(connection_, name), rowId, context))
    throw DbError(ErrorCode::RecordNotFound, QStringLiteral("%1: the record no longer exists").arg(context));
}

void DeletedRows::recall(const QString &table, qint64 rowId) {
  const QString name = tableBaseName(table);
  const QString context = QStringLiteral("Recalling record %1 of table %2").arg(rowId).arg(name);
  if (!moveRow(connection_, Catalog::shadowTableName(name), name, columnList(connection_, name), rowId, context))
    throw DbError(ErrorCode::RecordNotFound, QStringLiteral("%1: no such deleted record").arg(context));
}

std::optional<qint64> DeletedRows::findDeleted(const QString &table, const QString &tag,
                                              const QVariantList &keyValues) const {
  Catalog &catalog = connection_.catalog();
  const QString name = tableBaseName(table);
  const auto index = catalog.index(name, tag);
  if (!index) throw DbError(ErrorCode::IndexTagNotFound, QStringLiteral("Table %1 has no index tag %2").arg(name, tag));
  const QString context = QStringLiteral("Searching deleted records of table %1 on %2").arg(name, index->tag);
  // The shadow has the table's columns, so the table's resolver reaches them unqualified.
  const expr::ColumnResolver columns = catalog.columnResolver(name);
  std::vector<expr::KeyPart> parts;
  expr::SqlFragment condition;
  try {
    parts = expr::indexKeyToSql(index->expression, columns);
    condition = expr::filterToSql(index->condition, columns);
  } catch (const expr::ExprError &error) {
    throw DbError(ErrorCode::InvalidDefinition, QStringLiteral("%1: %2").arg(context, QString::fromUtf8(error.what())));
  }
  // Fewer values than key parts match a key prefix: for a key "COMP_ID;SeqNo", one value gives a
  // single COMP_ID term; no values, or more values than parts, is a ParameterError.
  if (keyValues.isEmpty() || qsizetype(parts.size()) < keyValues.size())
    throw DbError(ErrorCode::ParameterError,
                  QStringLiteral("%1: %2 key values given for a key of %3 parts").arg(context).arg(keyValues.size()).arg(parts.size()));
  QStringList terms;
  QVariantList params;
  for (int i = 0; i < keyValues.size(); ++i) {
    const QVariant value = encodeForType(parts[size_t(i)].type, keyValues[i]);
    // An encoded null becomes IS NULL, since "= NULL" is never true in SQL; it binds no value, so
    // params stays in step with the placeholders.
    if (value.isNull()) {
      terms << parts[size_t(i)].sql + QStringLiteral(" IS NULL");
    } else {
      terms << parts[size_t(i)].sql + QStringLiteral(" = ?");
      params << value;
    }
  }
  if (!condition.sql.trimmed().isEmpty()) {
    // Parentheses keep an OR inside the tag's condition from binding across the key terms; its
    // values go last because its placeholders come last.
    terms << QLatin1Char('(') + condition.sql + QLatin1Char(')');
    params << condition.params;
  }
  // Only equality is tested, so a part's descending flag plays no role; ordering by identity
  // descending with LIMIT 1 returns the highest matching identity.
  Statement s = connection_.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 DESC LIMIT 1")
                                        .arg(rid(), quoteIdentifier(Catalog::shadowTableName(name)),
                                             terms.join(QStringLiteral(" AND "))),
                                    context);
  s.bindAll(params);
  if (!s.step()) return std::nullopt;
  return s.value(0).toLongLong();
}

int DeletedRows::deletedCount(const QString &table) const {
  const QString name = tableBaseName(table);
  connection_.catalog().fields(name);  // TableNotFound for an unknown table
  Statement s = connection_.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(Catalog::shadowTableName(name))),
                                    QStringLiteral("Counting deleted records of table ") + name);
  // count(*) always yields one row, so step() needs no check.
  s.step();
  return s.value(0).toInt();
}

void DeletedRows::pack(const QString &table) {
  const QString name = tableBaseName(table);
  connection_.catalog().fields(name);  // TableNotFound for an unknown table
  const QString context = QStringLiteral("Packing table ") + name;
  // Purging the shadow and rebuilding the live table's indexes share one transaction, committed
  // only after both ran.
  Transaction transaction(connection_);
  connection_.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(Catalog::shadowTableName(name))), {}, context);
  connection_.exec(QStringLiteral("REINDEX %1").arg(quoteIdentifier(name)), {}, context);
  transaction.commit();
}

} // namespace quenda::db
