#pragma once
#include "plan/exam_limits.h"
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

// The limit rules (flags, multipliers, constants) of an exam or definition record.
LimitRules limitRulesOf(const db::Dataset &record);
// The four "<kind>_Limit" fields of an exam, history or sheet record.
Limits limitsOf(const db::Dataset &record);
void setLimits(db::Dataset &record, const Limits &limits);

// Every field name ending like one of a stored decimal of the plan tables, shown
// "#######0.000".
void showDecimalsWithThreePlaces(db::Dataset &dataset);

} // namespace quenda::plan
