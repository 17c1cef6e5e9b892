#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

namespace quenda::db {

class Connection;

// Deleted rows. Deleting moves the row (same identity, same values) from the table into the
// table's hidden shadow table, so it vanishes from every dataset and every SQL statement at
// once, while a key search "including deleted" can still find it and recall it. pack() purges
// the shadow for good.
class DeletedRows {
public:
  explicit DeletedRows(Connection &connection);

  // Moves the row into the shadow. DbError RecordNotFound when the table has no such row.
  void remove(const QString &table, qint64 rowId);
  // Finds a deleted row whose key on the index tag equals keyValues (one value per key part,
  // fewer values match a key prefix) and, when the tag has a condition, meets it: the
  // identity of the newest such row (highest identity).
  std::optional<qint64> findDeleted(const QString &table, const QString &tag,
                                    const QVariantList &keyValues) const;
  // Moves a deleted row back into the table with its identity. DbError RecordNotFound when the
  // shadow has no such row; UniqueKeyViolation when a live row now holds its unique key.
  void recall(const QString &table, qint64 rowId);
  int deletedCount(const QString &table) const;
  // Purges the table's deleted rows and rebuilds its indexes (REINDEX). The file's free
  // space is given back by Connection::compact(), once for the whole database, because
  // SQLite compacts whole files, not tables.
  void pack(const QString &table);

private:
  Connection &connection_;
};

} // namespace quenda::db
