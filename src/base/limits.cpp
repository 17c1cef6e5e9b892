/*
 * Names and tests the four exam limits, with every per-limit table indexed in LimitKind's order.
 */
#include "base/limits.h"

namespace quenda {

QString limitPrefix(LimitKind kind) {
  // The entries must stay in LimitKind's order, since the kind's number is the index.
  static const char *const prefixes[] = {"UR", "UA", "LA", "LR"};
  return prefixes[int(kind)];
}

const QString &limitFieldName(LimitKind kind, LimitField field) {
  // The table is built on the first call only. The returned reference stays valid for the
  // program's lifetime, e.g. (LA, Limit) gives "LA_Limit".
  static const auto names = [] {
    PerLimit<std::array<QString, 4>> all;
    const char *const suffixes[] = {"_Flag", "_Multiplier", "_Constant", "_Limit"};
    for (LimitKind k : kLimitKinds)
      for (int f = 0; f < 4; ++f) all[k][f] = limitPrefix(k) + suffixes[f];
    return all;
  }();
  return names[kind][int(field)];
}

bool LimitSet::beyond(LimitKind kind, const Decimal &value) const {
  if (!flags[kind]) return false;
  const Decimal bound = values[kind].value_or(Decimal());
  // The limit itself counts as beyond. For example, with UA at 10, a value of 10 is beyond it;
  // with LA at 2, a value of 2 is beyond it.
  return isUpper(kind) ? value >= bound : value <= bound;
}

} // namespace quenda
