/*
 * Converts between the plan tables' decimal fields and optional decimals, with null standing for
 * no value. It also writes the four limits into a record and reformats four-decimal numeric fields
 * for display.
 */
#include "plan/plan_fields.h"
#include "db/dataset.h"

namespace quenda::plan {

std::optional<Decimal> decimalOf(const db::Field &field) {
  if (field.isNull()) return std::nullopt;
  return field.asDecimal();
}

void setDecimal(db::Field &field, const std::optional<Decimal> &value) {
  // An empty optional clears the field to null instead of writing zero.
  if (value) field.setAsDecimal(*value);
  else field.clear();
}

std::optional<Decimal> DatasetValues::decimal(const QString &name) const { return decimalOf(record_.fieldByName(name)); }
bool DatasetValues::boolean(const QString &name) const { return record_.fieldByName(name).asBoolean(); }
int DatasetValues::integer(const QString &name) const { return record_.fieldByName(name).asInteger(); }
QString DatasetValues::text(const QString &name) const { return record_.fieldByName(name).asString(); }
QDate DatasetValues::date(const QString &name) const { return record_.fieldByName(name).asDate(); }

void setLimits(db::Dataset &record, const LimitValues &limits) {
  // Each kind writes its "<kind>_Limit" field, so an absent limit clears that field.
  for (LimitKind kind : kLimitKinds) setDecimal(record.fieldByName(limitFieldName(kind, LimitField::Limit)), limits[kind]);
}

void showDecimalsWithThreePlaces(db::Dataset &dataset) {
  for (int i = 0; i < dataset.fieldCount(); ++i) {
    db::Field &field = dataset.field(i);
    // Only numeric fields with four decimals change; they show three while the stored value keeps
    // four.
    if (field.type() == db::FieldType::Numeric && field.decimals() == 4) field.setDisplayFormat("#######0.000");
  }
}

} // namespace quenda::plan
