#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

namespace quenda::db {
class Connection;
}

namespace quenda::plan {

// Refuses, with the engine's record-locked error, when another user (or a dataset of this
// program) holds one of the rows. No lock is taken, so the check costs the same for any number
// of rows; it runs before the transaction that changes the rows, which
// holds the database for writing until it commits, so no one else's change can come in
// between.
void RequireRowsFree(db::Connection &connection, const QString &table, const QVector<qint64> &rowIds);

// The identities of the rows of table whose column equals value.
QVector<qint64> rowIdsWhere(db::Connection &connection, const QString &table, const QString &column,
                            const QVariant &value);

} // namespace quenda::plan
