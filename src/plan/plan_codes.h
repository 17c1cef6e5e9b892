#pragma once
#include "base/limits.h"
#include <QString>
#include <QVariant>
#include <optional>

namespace quenda {

// Which components the component table shows, in which order, and which exam definitions
// the definition table shows.
enum TComponentView { cvPump, cvValve, cvRemoved, cvAll };
enum TComponentOrder { coCompNo, coSystem, coPrimary };
enum TExamDefinitionView { evPump, evValve };

// The component table's filter text of a view.
QString ComponentsViewFilter(TComponentView view);
// The component table's index tag of an order; empty for a value outside the enumeration.
QString ComponentsOrderIndex(TComponentOrder order);
// The definition table's filter text of a view; empty for a value outside the enumeration.
QString ExamDefinitionViewFilter(TExamDefinitionView view);

namespace plan {

// The views of the plan tables, held by the data module with its session state.
struct PlanViews {
  TComponentView components = cvPump;
  TComponentOrder componentsOrder = coCompNo;
  TExamDefinitionView examDefinitions = evPump;
};

// Coded values of the plan tables.
inline constexpr int kReferenceNone = 0;
inline constexpr int kReferenceConstant = 1;
inline constexpr int kReferenceBaseline = 2;
inline constexpr int kReferenceFloating = 3;

// "[code] name", as exam lists and captions show an exam.
QString ExamCodeName(const QString &code, const QString &name);
// " Reference (R)", "Constant Reference (R)", ... for reference types 0 to 3; empty for any
// other value, an empty one included.
QString ReferenceTypeName(const QVariant &referenceType);
// A history result: the number with three decimals for numeric tests, "Pass"/"Fail" for
// pass/fail tests; empty for an empty value or another test type.
QString MeasuredValueText(const QVariant &testType, const std::optional<Decimal> &value);
// "PUMP: [P-1A]   EXAM: [VIB]"; empty without an exam (no component number and no code).
QString StepDescription(const QString &compType, const QString &componentNumber,
                        const QString &examCode);

} // namespace plan
} // namespace quenda
