#pragma once
#include "base/decimal.h"
#include "db/field_def.h"
#include "db/statement.h"
#include <QDate>
#include <QAnyStringView>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quenda::db {
class Connection;
}

namespace quenda::plan {

// Rows of one table read and written with prepared statements, values converted exactly as
// the table's datasets convert them. Columns are named as listed; naming them in that order
// finds them fastest. For rules that touch many rows inside one transaction,
// where walking datasets would cost far more than the work itself.

// Rows of table with the given columns: those meeting a condition with bound values, in an
// order (identity order when none is given).
class RowSelect {
public:
  // condition: SQL with a ? for each value, e.g. "EXAM_ID = ?".
  RowSelect(db::Connection &connection, const QString &table, const QStringList &columns, const QString &condition,
            const QString &order = {});

  // The first row meeting the condition with these values; false when there is none.
  bool read(const QVariantList &values);
  // Every row, one after the other: start, then next until it says false.
  void start(const QVariantList &values);
  bool next();
  qint64 rowId() const { return rowId_; }
  QVariant value(QAnyStringView column) const;
  std::optional<Decimal> decimal(QAnyStringView column) const;
  bool boolean(QAnyStringView column) const { return value(column).toBool(); }
  int integer(QAnyStringView column) const { return value(column).toInt(); }
  QString text(QAnyStringView column) const { return value(column).toString(); }
  QDate date(QAnyStringView column) const { return value(column).toDate(); }

private:
  db::Statement select_;
  QList<db::FieldDef> defs_;
  QStringList columns_;
  mutable int hint_ = 0;
  QVariantList values_;
  qint64 rowId_ = 0;
};

// An INSERT of a new row, or an UPDATE of a row by its identity, of the given columns.
class RowWrite {
public:
  enum Kind { Insert, Update };
  RowWrite(db::Connection &connection, const QString &table, const QStringList &columns, Kind kind);

  // Sets a column's value for the next exec; values stay bound until set again, so setting
  // the value a column holds already costs a comparison only.
  void set(QAnyStringView column, const QVariant &value);
  void setDecimal(QAnyStringView column, const std::optional<Decimal> &value);
  void setDate(QAnyStringView column, const QDate &date);
  // Runs the statement; an update names its row. Returns the identity of the row written.
  qint64 exec(qint64 rowId = 0);

private:
  db::Connection &connection_;
  QString table_;
  db::Statement statement_;
  QList<db::FieldDef> defs_;
  QStringList columns_;
  QVariantList bound_;  // the program values bound, by column
  int hint_ = 0;
  Kind kind_;
};

// The record stamp's two values: now (UTC) and who, "(unknown)" when nobody is named.
void setRecordStamp(RowWrite &write, const QString &user);

} // namespace quenda::plan
