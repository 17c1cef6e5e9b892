/*
 * Maps the plan tables' view and order choices to filter texts and index tags, and builds display
 * texts for exams, reference types, results and step descriptions. Each function is a pure
 * mapping; unknown or empty input gives an empty string.
 */
#include "plan/plan_codes.h"
#include "base/status.h"

namespace quenda {

// Every view but cvRemoved hides removed components; cvRemoved shows only them.
QString ComponentsViewFilter(TComponentView view) {
  switch (view) {
  case cvPump: return "(Record_Type=\"P\") AND (! REMOVED)";
  case cvValve: return "(Record_Type=\"V\") AND (! REMOVED)";
  case cvRemoved: return "(REMOVED)";
  case cvAll: return "(! REMOVED)";
  }
  return {};
}

QString ComponentsOrderIndex(TComponentOrder order) {
  switch (order) {
  case coCompNo: return "ByCompNo";
  case coSystem: return "BySystem";
  case coPrimary: return "PRIMARY";
  }
  return {};
}

QString ExamDefinitionViewFilter(TExamDefinitionView view) {
  switch (view) {
  case evPump: return "RECORD_TYPE = \"P\"";
  case evValve: return "RECORD_TYPE = \"V\"";
  }
  return {};
}

namespace plan {

QString ExamCodeName(const QString &code, const QString &name) {
  return "[" + code + "] " + name;
}

QString ReferenceTypeName(const QVariant &referenceType) {
  // Indexed by the type itself, so type 0 yields " Reference (R)"; the range check keeps the index
  // inside the array.
  static const char *const names[] = {"", "Constant", "Baseline", "Floating"};
  if (referenceType.isNull()) return {};
  bool ok = false;
  const int type = referenceType.toInt(&ok);
  if (!ok || type < kReferenceNone || type > kReferenceFloating) return {};
  return QString("%1 Reference (R)").arg(names[type]);
}

QString MeasuredValueText(const QVariant &testType, const std::optional<Decimal> &value) {
  if (testType.isNull()) return {};
  const int type = testType.toInt();
  return type == TestType::Numeric || type == TestType::PassFail ? FormatResult(value, type) : QString();
}

QString StepDescription(const QString &compType, const QString &componentNumber,
                        const QString &examCode) {
  // Either part alone still gives a description, with its other bracket left empty.
  if (componentNumber.isEmpty() && examCode.isEmpty()) return {};
  return QString("%1: [%2]   EXAM: [%3]").arg(compType.toUpper(), componentNumber, examCode);
}

} // namespace plan
} // namespace quenda
