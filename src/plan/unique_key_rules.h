#pragma once
#include "db/table.h"
#include <QHash>
#include <QStringList>

namespace quenda::plan {

// "Key value [value] is not unique. Please choose another."
QString NotUniqueMessage(const QString &value);

// A table in which no two rows share the value of a key field among the rows that agree on
// the scope fields (exam codes, for instance, are unique per record type). The check runs
// inside the transaction that writes a new row or a changed key, so two workstations posting
// the same value at once cannot both succeed: the later one is refused with NotUniqueMessage
// and its record stays in edit for another value. An empty key is not checked.
class UniqueKeyTable : public db::Table {
  Q_OBJECT
public:
  UniqueKeyTable(db::Connection &connection, const QString &tableName, QString keyField,
                 QStringList scopeFields = {});

protected:
  qint64 writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                     const QBitArray &changed) override;

private:
  // Whether another row (not rowId) holds the key of values.
  bool taken(qint64 rowId, const QVector<QVariant> &values, const db::Field &key);
  // The check's statement text, built once for each set of empty scope fields.
  const QString &checkSql(const db::Field &key, quint32 nullScopes);

  QString keyField_;
  QStringList scopeFields_;
  QHash<quint32, QString> checkSql_;
};

} // namespace quenda::plan
