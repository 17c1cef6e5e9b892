// audit_log_sheet, audit_import_components: the same work with the audit trail kept (ours)
// and with it switched off (baseline) — logging a 200-row sheet, importing 10 000 components
// through the batch tool. What the ratios show is what the trail costs.
#include "bench/component_import.h"
#include "bench/sheet_plant.h"
#include "db/audit_trail.h"

namespace {

// Runs a benchmark body with the trail on or off for every connection it makes.
template <void (*Body)(benchmark::State &)>
void withAudit(benchmark::State &state, bool on) {
  quenda::db::setAuditEnabled(on);
  Body(state);
  quenda::db::setAuditEnabled(true);
}

} // namespace

BENCHMARK_CAPTURE(withAudit<logSheets>, on, true)->Name("audit_log_sheet/ours")->Unit(benchmark::kMillisecond)
    ->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(withAudit<logSheets>, off, false)->Name("audit_log_sheet/baseline")->Unit(benchmark::kMillisecond)
    ->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(withAudit<importComponents>, on, true)->Name("audit_import_components/ours")
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(withAudit<importComponents>, off, false)->Name("audit_import_components/baseline")
    ->Unit(benchmark::kMillisecond)->Iterations(3);
