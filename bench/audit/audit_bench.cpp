// audit_log_sheet, audit_import_components: the same work with the audit trail kept (ours)
// and with it switched off (baseline) — logging a 200-row sheet, importing 10 000 components
// through the batch tool. What the ratios show is what the trail costs.
#include "bench/component_import.h"
#include "bench/sheet_plant.h"
#include "db/audit_trail.h"

namespace {

// Runs a benchmark body with the trail on or off for every connection it makes.
void withAudit(benchmark::State &state, void (*body)(benchmark::State &), bool on) {
  quenda::db::setAuditEnabled(on);
  body(state);
  quenda::db::setAuditEnabled(true);
}

void logSheetAudited(benchmark::State &state) { withAudit(state, logSheets, true); }
void logSheetUnaudited(benchmark::State &state) { withAudit(state, logSheets, false); }
void importAudited(benchmark::State &state) { withAudit(state, importComponents, true); }
void importUnaudited(benchmark::State &state) { withAudit(state, importComponents, false); }

} // namespace

BENCHMARK(logSheetAudited)->Name("audit_log_sheet/ours")->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(logSheetUnaudited)->Name("audit_log_sheet/baseline")->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(importAudited)->Name("audit_import_components/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importUnaudited)->Name("audit_import_components/baseline")->Unit(benchmark::kMillisecond)->Iterations(3);
