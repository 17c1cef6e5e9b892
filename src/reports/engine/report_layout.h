#pragma once
#include "reports/engine/page.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"

namespace quenda::reports {

// Lays the report out into pages of drawing items, reading the pipelines' datasets from their
// first record (the datasets must be open). An empty report pipeline gives a result with
// noRecords set and no pages. A template that cannot be run (unknown pipeline or field, an
// expression that does not parse or cannot be computed, a picture that cannot be decoded ...)
// throws ReportError naming the band and item.
LaidOutReport layoutReport(const ReportTemplate &report, const ReportData &data);

} // namespace quenda::reports
