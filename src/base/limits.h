#pragma once
#include "base/decimal.h"
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace quenda {

// The four acceptance limits of an exam, in the order the rules treat them: upper required
// action, upper alert, lower alert, lower required action.
enum class LimitKind { UR, UA, LA, LR };
inline constexpr std::array<LimitKind, 4> kLimitKinds = {LimitKind::UR, LimitKind::UA, LimitKind::LA, LimitKind::LR};

inline constexpr bool isUpper(LimitKind kind) { return kind == LimitKind::UR || kind == LimitKind::UA; }

// One value per limit, indexed by the limit.
template <class T>
struct PerLimit : std::array<T, 4> {
  using std::array<T, 4>::operator[];
  constexpr T &operator[](LimitKind kind) { return (*this)[std::size_t(kind)]; }
  constexpr const T &operator[](LimitKind kind) const { return (*this)[std::size_t(kind)]; }
};

// "UR", "UA", "LA", "LR": the prefix of the limit's fields (UR_Flag, UR_Limit, ...).
QString limitPrefix(LimitKind kind);
// The fields of one limit, and their names ("UR_Flag", "LA_Limit", ...), made once.
enum class LimitField { Flag, Multiplier, Constant, Limit };
const QString &limitFieldName(LimitKind kind, LimitField field);

// Test_Type of definitions, exams, tests and sheet rows. Stored as a number, which may hold
// other values; compare the stored number with the type.
enum class TestType { Numeric = 1, PassFail = 2 };
inline constexpr bool operator==(int stored, TestType type) { return stored == int(type); }

using LimitFlags = PerLimit<bool>;
using LimitValues = PerLimit<std::optional<Decimal>>;

// An exam's limits as a judgement reads them: which are in use, and their values (an empty
// optional is an empty field).
struct LimitSet {
  LimitFlags flags{};
  LimitValues values;

  // True when the limit is in use and the value lies on it or beyond it, away from the
  // acceptable side. A limit in use without a value counts as 0.
  bool beyond(LimitKind kind, const Decimal &value) const;
};

} // namespace quenda
