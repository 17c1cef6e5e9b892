#include "plan/plan_fields.h"
#include "db/dataset.h"

namespace quenda::plan {

std::optional<Decimal> decimalOf(const db::Field &field) {
  if (field.isNull()) return std::nullopt;
  return field.asDecimal();
}

void setDecimal(db::Field &field, const std::optional<Decimal> &value) {
  if (value) field.setAsDecimal(*value);
  else field.clear();
}

LimitRules limitRulesOf(const db::Dataset &record) {
  LimitRules rules;
  for (LimitKind kind : kLimitKinds) {
    const QString prefix = limitPrefix(kind);
    rules[kind].flag = record.fieldByName(prefix + "_Flag").asBoolean();
    rules[kind].multiplier = decimalOf(record.fieldByName(prefix + "_Multiplier"));
    rules[kind].constant = decimalOf(record.fieldByName(prefix + "_Constant"));
  }
  return rules;
}

Limits limitsOf(const db::Dataset &record) {
  Limits limits;
  for (LimitKind kind : kLimitKinds) limits[kind] = decimalOf(record.fieldByName(limitPrefix(kind) + "_Limit"));
  return limits;
}

void setLimits(db::Dataset &record, const Limits &limits) {
  for (LimitKind kind : kLimitKinds) setDecimal(record.fieldByName(limitPrefix(kind) + "_Limit"), limits[kind]);
}

void showDecimalsWithThreePlaces(db::Dataset &dataset) {
  for (int i = 0; i < dataset.fieldCount(); ++i) {
    db::Field &field = dataset.field(i);
    if (field.type() == db::FieldType::Numeric && field.decimals() == 4) field.setDisplayFormat("#######0.000");
  }
}

} // namespace quenda::plan
