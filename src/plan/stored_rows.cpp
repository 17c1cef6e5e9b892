/*
 * Reads and writes rows of one table through prepared statements, converting values with the
 * table's catalog field definitions. RowSelect prepares its SELECT once; start binds the
 * condition's values, and next decodes each row into values_, which value and the typed reads look
 * up by column name. read takes only the first row and resets. RowWrite binds each column as it is
 * set, skipping values already bound, and exec runs the INSERT or UPDATE, binding the row identity
 * last for an update. setRecordStamp fills the two stamp columns of a write.
 */
#include "plan/stored_rows.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/value_codec.h"
#include <QDateTime>
#include <algorithm>

namespace quenda::plan {

namespace {

QList<db::FieldDef> fieldDefs(db::Connection &connection, const QString &table, const QStringList &columns) {
  // Names match case-insensitively; an unknown column throws FieldNotFound before any row is read
  // or written. defs keeps the order of columns, so defs[i] belongs to listed column i.
  const QList<db::FieldDef> all = connection.catalog().fields(table);
  QList<db::FieldDef> defs;
  for (const QString &column : columns) {
    const auto def = std::find_if(all.begin(), all.end(), [&](const db::FieldDef &f) {
      return f.name.compare(column, Qt::CaseInsensitive) == 0;
    });
    if (def == all.end())
      throw db::DbError(db::ErrorCode::FieldNotFound, QString("Field %1 not found in table %2").arg(column, table));
    defs.append(*def);
  }
  return defs;
}


// Each quoted name is followed by the suffix, such as " = ?" for an UPDATE's SET list, and joined
// with ", ".
QString quotedList(const QStringList &columns, const QString &suffix = {}) {
  QStringList quoted;
  for (const QString &column : columns) quoted << db::quoteIdentifier(column) + suffix;
  return quoted.join(", ");
}

// A plain search from the column after the one found last: callers that name the columns in
// the order they were listed find each at the first look, and names given as literals need no
// conversion to be compared.
int positionOf(const QStringList &columns, QAnyStringView column, int &hint) {
  const int n = int(columns.size());
  for (int k = 0; k < n; ++k) {
    // The search wraps around from hint. For example, with columns {A,B,C}, hint 2 and column A,
    // index 2 is tried first, then 0, which matches and sets hint to 1.
    const int i = (hint + k) % n;
    // Names are ASCII: a length that differs settles it without comparing the texts.
    if (columns[i].size() == column.size() && QAnyStringView::equal(columns[i], column)) {
      hint = (i + 1) % n;
      return i;
    }
  }
  // An unlisted name throws instead of giving an empty value; hint stays as it was.
  throw db::DbError(db::ErrorCode::FieldNotFound, QString("Field %1 is not among the columns").arg(column.toString()));
}

} // namespace

RowSelect::RowSelect(db::Connection &connection, const QString &table, const QStringList &columns,
                     const QString &condition, const QString &order)
    : select_(connection.prepare(QString("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5")
                                     .arg(db::quoteIdentifier(db::kRowIdColumn), quotedList(columns),
                                          db::quoteIdentifier(table), condition,
                                          order.isEmpty() ? db::quoteIdentifier(db::kRowIdColumn) : order),
                                 QString("reading table %1").arg(table))),
      defs_(fieldDefs(connection, table, columns)),
      columns_(columns) {}

bool RowSelect::read(const QVariantList &values) {
  start(values);
  const bool found = next();
  // Resetting after the first row leaves the statement ready for the next read or start.
  select_.reset();
  return found;
}

void RowSelect::start(const QVariantList &values) {
  // Reset first, so a statement still stepping from an earlier start can take the new values.
  select_.reset();
  select_.bindAll(values);
}

bool RowSelect::next() {
  // values_ is cleared first, so after the last row every read finds nothing and value gives an
  // invalid QVariant.
  values_.clear();
  if (!select_.step()) return false;
  rowId_ = select_.value(0).toLongLong();
  // Listed column i is decoded from statement column i + 1 with its own field definition.
  for (int i = 0; i < defs_.size(); ++i) values_.append(db::decodeValue(defs_[i], select_.value(i + 1)));
  return true;
}

QVariant RowSelect::value(QAnyStringView column) const { return values_.value(positionOf(columns_, column, hint_)); }

std::optional<Decimal> RowSelect::decimal(QAnyStringView column) const {
  const QVariant v = value(column);
  // Null becomes an empty optional; any other value is taken as a Decimal.
  return v.isNull() ? std::nullopt : std::optional(v.value<Decimal>());
}

// An update's SET list takes parameters 1 to columns.size() in list order; the identity is the
// last parameter, columns.size() + 1.
RowWrite::RowWrite(db::Connection &connection, const QString &table, const QStringList &columns, Kind kind)
    : connection_(connection), table_(table),
      statement_(connection.prepare(
          kind == Insert
              ? QString("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db::quoteIdentifier(table), quotedList(columns), QStringList(columns.size(), "?").join(", "))
              : QString("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(db::quoteIdentifier(table), quotedList(columns, " = ?"), db::quoteIdentifier(db::kRowIdColumn)),
          QString(kind == Insert ? "insert into table %1" : "update of table %1").arg(table))),
      defs_(fieldDefs(connection, table, columns)),
      columns_(columns),
      bound_(columns.size()),
      kind_(kind) {}

void RowWrite::set(QAnyStringView column, const QVariant &value) {
  const int at = positionOf(columns_, column, hint_);
  QVariant &bound = bound_[at];
  // A fresh statement binds null; a value of another type is bound again even when it compares equal.
  if (value.isNull() == bound.isNull() && value.metaType() == bound.metaType() && value == bound) return;
  // Parameters count from 1, so column at is parameter at + 1; bound_ keeps the program value, not
  // the encoded one.
  statement_.bind(at + 1, db::encodeValue(defs_[at], value, table_));
  bound = value;
}

void RowWrite::setDecimal(QAnyStringView column, const std::optional<Decimal> &value) {
  set(column, value ? QVariant::fromValue(*value) : QVariant());
}

void RowWrite::setDate(QAnyStringView column, const QDate &date) {
  set(column, date.isValid() ? QVariant(date) : QVariant());
}

qint64 RowWrite::exec(qint64 rowId) {
  // Only the identity is bound again on each exec; column values stay from earlier sets, so a loop
  // of updates need set only what changes.
  if (kind_ == Update) statement_.bind(int(defs_.size()) + 1, rowId);
  statement_.exec();
  // An insert returns the connection's last inserted identity, read right after this exec.
  return kind_ == Update ? rowId : connection_.lastInsertRowId();
}

void setRecordStamp(RowWrite &write, const QString &user) {
  // Both stamp values go through set, so the write must list Modified and ModifiedBy among its
  // columns or positionOf throws.
  write.set("Modified", QDateTime::currentDateTimeUtc());
  write.set("ModifiedBy", user.isEmpty() ? QString("(unknown)") : user);
}

} // namespace quenda::plan
