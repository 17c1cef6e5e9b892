#pragma once
#include "reports/engine/report_template.h"
#include <QByteArray>

namespace quenda::reports {

// The stored form of a template: a versioned XML document, kept in one blob per report.
QByteArray saveTemplate(const ReportTemplate &report);
// Reads a stored template. Anything that is not a complete template of a known version
// (empty, truncated, malformed, an unknown band or item type, a newer format) throws
// ReportError saying what and where; there is no partial or empty result.
ReportTemplate loadTemplate(const QByteArray &blob);

} // namespace quenda::reports
