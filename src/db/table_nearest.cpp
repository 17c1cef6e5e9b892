/*
 * Moves to the first row whose leading key part passes the given value, reading nothing but that
 * one row from the table's row source.
 */
#include "db/table.h"
#include "db/table_row_source.h"
#include "db/value_codec.h"

namespace quenda::db {

bool Table::findNearest(const QVariant &value) {
  requireBrowse("search a key");
  if (terms_.isEmpty())
    stateError(QStringLiteral("Table %1 has no index chosen for a key search").arg(tableName_));
  const expr::KeyPart &part = terms_.first().part;
  expr::SqlFragment condition;
  // On a descending key part, "at or after in index order" means smaller or equal.
  condition.sql = part.sql + (part.descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
  condition.params << encodeForType(part.type, value);
  const std::optional<Row> row = source().firstWhere(condition);
  return row && gotoRow(row->id);
}

} // namespace quenda::db
