#include "plan/unique_key_rules.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/value_codec.h"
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
  // check, and nobody can post between the check and this write.
  db::Transaction transaction(connection());
  if (taken(isNew ? 0 : rowId, values, key)) {
    transaction.commit();  // nothing written: ending plainly spares the open tables a re-read
    throw std::runtime_error(NotUniqueMessage(values[key.slot()].toString().trimmed()).toStdString());
  }
  const qint64 id = Table::writeRecord(isNew, rowId, values, changed);
  transaction.commit();
  return id;
}

bool UniqueKeyTable::taken(qint64 rowId, const QVector<QVariant> &values, const db::Field &key) {
  const QVariant stored = db::encodeValue(key.def(), values[key.slot()], tableName());
  if (stored.isNull()) return false;
  QStringList conditions{db::quoteIdentifier(key.name()) + " = ?",
                         db::quoteIdentifier(QString::fromLatin1(db::kRowIdColumn)) + " <> ?"};
  QVariantList params{stored, rowId};
  for (const QString &scope : scopeFields_) {
    const db::Field &f = fieldByName(scope);
    const QVariant value = db::encodeValue(f.def(), values[f.slot()], tableName());
    conditions << db::quoteIdentifier(f.name()) + (value.isNull() ? " IS NULL" : " = ?");
    if (!value.isNull()) params << value;
  }
  db::Statement check = connection().prepare(
      QString("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(db::quoteIdentifier(tableName()), conditions.join(" AND ")),
      "Checking the key of table " + tableName());
  check.bindAll(params);
  return check.step();
}

} // namespace quenda::plan
