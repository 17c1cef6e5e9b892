#pragma once
#include "base/limits.h"
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace quenda {

// A measured value with the exam's test type and acceptance limits, as the status rules
// read them from a record. An empty optional is an empty field.
struct StatusValues {
  std::optional<Decimal> value;
  int testType = int(TestType::Numeric); // pass/fail: 1 pass, 0 fail
  LimitSet limits;
};

// The status letter of the value: "N" normal, "A" alert, "R" required action. An empty value
// is "N"; a pass/fail test is "N" only for 1. A value on a limit counts as beyond it, and the
// upper required-action limit is checked first, then upper alert, lower required action and
// lower alert. A flagged limit without a value counts as 0.
QString EvaluateStatus(const StatusValues &values);

// A result as shown on sheets and reports: empty for an empty value; mode 1 the number with
// three decimals; mode 2 "Pass" above 0, else "Fail". Other modes show nothing.
QString FormatResult(const std::optional<Decimal> &value, int mode);

// Replaces the list with the status choices, each "display text<TAB>letter".
void FillStatusList(QStringList &list);

// The display name of a status letter ("Normal", "Alert", "Action Req"), empty for others.
QString StatusName(const QString &letter);

// "A" turns the colour yellow and "R" red; any other letter leaves it as it is.
void StatusColor(const QString &letter, QColor &color);

// White text on the dark colours of the classic 16-colour palette, black on all others.
QColor ContrastColor(const QColor &background);

} // namespace quenda
