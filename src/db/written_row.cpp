#include "db/written_row.h"
#include "db/connection.h"
#include <cmath>

namespace quenda::db {

WrittenRow::WrittenRow(Connection &connection, const QString &table, const QStringList &fields)
    : connection_(connection), table_(table), fields_(fields) {}

void WrittenRow::load() {
  // Both are cleared first, so every early return below leaves the table marked as needing a
  // read-back.
  plain_ = false;
  affinities_.clear();
  // The audit trail's triggers write elsewhere and leave the row as it was written.
  Statement triggers = connection_.prepare(
      QStringLiteral("SELECT COUNT(*) FROM (SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 "
                     "COLLATE NOCASE UNION ALL SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND "
                     "tbl_name = ?1 COLLATE NOCASE AND name NOT LIKE '\\_\\_audit\\_%' ESCAPE '\\')"),
      QStringLiteral("reading the triggers of table ") + table_);
  triggers.bind(1, table_);
  // Every main-schema trigger on the table counts; a temporary one is skipped when its name starts
  // with __audit_ (the backslashes escape the underscores for LIKE).
  const bool triggered = triggers.step() && triggers.value(0).toLongLong() > 0;
  triggers.reset();
  if (triggered) return;

  Statement columns = connection_.prepare(
      QStringLiteral("SELECT name, type, dflt_value, hidden FROM pragma_table_xinfo(?)"),
      QStringLiteral("reading the columns of table ") + table_);
  columns.bind(1, table_);
  QHash<QString, Affinity> byName;
  while (columns.step()) {
    // A default (dflt_value not null) or a hidden column, such as a generated one, can put values
    // in the row that nobody wrote; the statement is reset before leaving.
    if (!columns.isNull(2) || columns.value(3).toLongLong() != 0) {
      columns.reset();
      return;
    }
    // SQLite's rules for a declared type, in its order.
    const QString type = columns.value(1).toString().toUpper();
    // The first match wins: "BIGINT" gives Integer, "VARCHAR(20)" Text, "" Blob, "DOUBLE" Real,
    // and "DECIMAL(10,2)" falls through to Numeric.
    Affinity affinity = Affinity::Numeric;
    if (type.contains(QLatin1String("INT"))) affinity = Affinity::Integer;
    else if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
      affinity = Affinity::Text;
    else if (type.contains(QLatin1String("BLOB")) || type.isEmpty()) affinity = Affinity::Blob;
    else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
      affinity = Affinity::Real;
    byName.insert(columns.value(0).toString().toLower(), affinity);
  }
  for (const QString &field : fields_) {
    const auto found = byName.constFind(field.toLower());
    // A field that is no column leaves the affinities empty, so no written bit set of a non-zero
    // size can match them in row().
    if (found == byName.cend()) {
      affinities_.clear();
      return;
    }
    affinities_ << *found;
  }
  plain_ = true;
}

bool WrittenRow::keepsAsGiven(Affinity affinity, const QVariant &value) const {
  if (value.isNull()) return true;
  switch (value.typeId()) {
  case QMetaType::QString: {
    // Empty texts and broken UTF-16 may not come back as given.
    const QString text = value.toString();
    // Under a numeric affinity a text that looks like a number may be stored as one.
    return !text.isEmpty() && text.isValidUtf16() && (affinity == Affinity::Text || affinity == Affinity::Blob);
  }
  case QMetaType::QByteArray:
    return !value.toByteArray().isEmpty();
  case QMetaType::Int:
  case QMetaType::LongLong:
    // Text affinity would store an integer as text, and Real as a floating value.
    return affinity == Affinity::Integer || affinity == Affinity::Numeric || affinity == Affinity::Blob;
  case QMetaType::Double: {
    // A whole REAL goes to an integer column as an integer; a REAL column keeps every finite
    // value, but gives back a negative zero as zero.
    const double d = value.toDouble();
    if (!std::isfinite(d)) return false;
    if (affinity == Affinity::Real) return d != 0;
    // Example: 2.5 stays 2.5 in an integer column, 3.0 does not; under Text or Blob a double is
    // never counted as kept.
    return (affinity == Affinity::Integer || affinity == Affinity::Numeric) && d != std::trunc(d);
  }
  default:
    return false;
  }
}

std::optional<Row> WrittenRow::row(qint64 rowId, const QBitArray &written, const QVariantList &values,
                                   const Row *before) {
  if (!schemaVersion_.isValid())
    schemaVersion_ = connection_.prepare(QStringLiteral("PRAGMA schema_version"), QStringLiteral("reading the schema version"));
  const qint64 version = schemaVersion_.step() ? schemaVersion_.value(0).toLongLong() : -1;
  schemaVersion_.reset();
  if (version != loadedVersion_) {
    load();
    loadedVersion_ = version;
  }
  const int count = int(affinities_.size());
  if (!plain_ || written.size() != count || (before && before->size() != count)) return std::nullopt;
  // values holds only the written columns, in column order: with written bits 1,0,1 the first
  // value goes with column 0 and the second with column 2.
  for (int i = 0, next = 0; i < count; ++i)
    if (written.testBit(i) && !keepsAsGiven(affinities_[i], values[next++])) return std::nullopt;
  return Row::written(rowId, count, written, values, before);
}

} // namespace quenda::db
