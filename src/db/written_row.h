#pragma once
#include "db/dataset_cursor.h"
#include "db/statement.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace quenda::db {

class Connection;

// Tells the row a table has just written without reading it back, when nothing can make the
// stored row differ from the values written: the table has no trigger, no column default and
// no generated column, and every value already has the type its column's affinity keeps.
// Otherwise (an automatic number's trigger, a text written into a numeric column, ...) the
// caller reads the row as usual. The schema is looked at again whenever it changes.
class WrittenRow {
public:
  // fields: the names of the columns the values stand for, in order.
  WrittenRow(Connection &connection, const QString &table, const QStringList &fields);

  // The stored row after writing values (stored forms) into the columns set in written; the
  // others are as in before (an update) or null (an insert, before = nullptr). nullopt when
  // the row has to be read.
  std::optional<Row> row(qint64 rowId, const QBitArray &written, const QVariantList &values, const Row *before);

private:
  enum class Affinity : char { Text, Numeric, Integer, Real, Blob };
  void load();
  bool keepsAsGiven(Affinity affinity, const QVariant &value) const;

  Connection &connection_;
  QString table_;
  QStringList fields_;
  Statement schemaVersion_;
  qint64 loadedVersion_ = -1;
  bool plain_ = false;  // no trigger, default or generated column
  QVector<Affinity> affinities_;
};

} // namespace quenda::db
