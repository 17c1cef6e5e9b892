#include "plan/unique_key_rules.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/value_codec.h"
#include <optional>
#include <stdexcept>

namespace quenda::plan {

QString NotUniqueMessage(const QString &value) {
  return QString("Key value [%1] is not unique. Please choose another.").arg(value);
}

UniqueKeyTable::UniqueKeyTable(db::Connection &connection, const QString &tableName, QString keyField,
                               QStringList scopeFields)
    : Table(connection, tableName), keyField_(std::move(keyField)), scopeFields_(std::move(scopeFields)) {}

qint64 UniqueKeyTable::writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                                   const QBitArray &changed) {
  const db::Field &key = fieldByName(keyField_);
  if (!isNew && !changed.testBit(key.slot())) return Table::writeRecord(isNew, rowId, values, changed);
  // The write lock comes first: whatever another workstation posted before is visible to the
  // check, and nobody can post between the check and this write. A transaction already open
  // holds that lock; a savepoint of its own would only add two statements to every row of a
  // bulk import.
  std::optional<db::Transaction> own;
  if (!connection().inTransaction()) own.emplace(connection());
  if (taken(isNew ? 0 : rowId, values, key)) {
    if (own) own->commit();  // nothing written: ending plainly spares the open tables a re-read
    throw std::runtime_error(NotUniqueMessage(values[key.slot()].toString().trimmed()).toStdString());
  }
  const qint64 id = Table::writeRecord(isNew, rowId, values, changed);
  if (own) own->commit();
  return id;
}

bool UniqueKeyTable::taken(qint64 rowId, const QVector<QVariant> &values, const db::Field &key) {
  const QVariant stored = db::encodeValue(key.def(), values[key.slot()], tableName());
  if (stored.isNull()) return false;
  QVariantList params{stored, rowId};
  quint32 nullScopes = 0;  // which scope fields are empty: each such set has its own statement
  for (int i = 0; i < scopeFields_.size(); ++i) {
    const db::Field &f = fieldByName(scopeFields_[i]);
    const QVariant value = db::encodeValue(f.def(), values[f.slot()], tableName());
    if (value.isNull()) nullScopes |= 1u << i;
    else params << value;
  }
  db::Statement check = connection().prepare(checkSql(key, nullScopes), "Checking the key of table " + tableName());
  check.bindAll(params);
  return check.step();
}

const QString &UniqueKeyTable::checkSql(const db::Field &key, quint32 nullScopes) {
  QString &sql = checkSql_[nullScopes];
  if (!sql.isEmpty()) return sql;
  QStringList conditions{db::quoteIdentifier(key.name()) + " = ?",
                         db::quoteIdentifier(QString::fromLatin1(db::kRowIdColumn)) + " <> ?"};
  for (int i = 0; i < scopeFields_.size(); ++i)
    conditions << db::quoteIdentifier(fieldByName(scopeFields_[i]).name()) +
                      (nullScopes & (1u << i) ? " IS NULL" : " = ?");
  sql = QString("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(db::quoteIdentifier(tableName()), conditions.join(" AND "));
  return sql;
}

} // namespace quenda::plan
