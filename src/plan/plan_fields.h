#pragma once
#include "plan/exam_limits.h"
#include <QDate>
#include <QString>
#include <optional>

namespace quenda::db {
class Dataset;
class Field;
} // namespace quenda::db

namespace quenda::plan {

// Typed reads and writes of the plan tables' fields.
std::optional<Decimal> decimalOf(const db::Field &field);
void setDecimal(db::Field &field, const std::optional<Decimal> &value);

// Typed reads of a dataset's current record by field name. Rows read with statements
// (RowSelect) offer the same reads, so the templates below read both one way.
class DatasetValues {
public:
  explicit DatasetValues(const db::Dataset &record) : record_(record) {}
  std::optional<Decimal> decimal(const QString &name) const;
  bool boolean(const QString &name) const;
  int integer(const QString &name) const;
  QString text(const QString &name) const;
  QDate date(const QString &name) const;

private:
  const db::Dataset &record_;
};

// The limit rules (flags, multipliers, constants) of an exam or definition record.
template <class Values>
LimitRules limitRulesFrom(const Values &record) {
  LimitRules rules;
  for (LimitKind kind : kLimitKinds) {
    rules[kind].flag = record.boolean(limitFieldName(kind, LimitField::Flag));
    rules[kind].multiplier = record.decimal(limitFieldName(kind, LimitField::Multiplier));
    rules[kind].constant = record.decimal(limitFieldName(kind, LimitField::Constant));
  }
  return rules;
}
inline LimitRules limitRulesOf(const db::Dataset &record) { return limitRulesFrom(DatasetValues(record)); }

// The four "<kind>_Limit" fields of an exam, history or sheet record.
template <class Values>
LimitValues limitsFrom(const Values &record) {
  LimitValues limits;
  for (LimitKind kind : kLimitKinds) limits[kind] = record.decimal(limitFieldName(kind, LimitField::Limit));
  return limits;
}
inline LimitValues limitsOf(const db::Dataset &record) { return limitsFrom(DatasetValues(record)); }
void setLimits(db::Dataset &record, const LimitValues &limits);

// Every field name ending like one of a stored decimal of the plan tables, shown
// "#######0.000".
void showDecimalsWithThreePlaces(db::Dataset &dataset);

} // namespace quenda::plan
