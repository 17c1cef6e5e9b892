/*
 * Registers GetQualStatusName, whose handler ignores its argument and returns empty text.
 */
#include "reports/rules/report_language.h"
#include "reports/engine/report_functions.h"

namespace quenda::reports {

void RegisterReportLanguageFunctions() {
  registerReportFunction(QStringLiteral("GetQualStatusName"), 1, 1, [](const QVariantList &) { return QVariant(QString()); });
}

} // namespace quenda::reports
