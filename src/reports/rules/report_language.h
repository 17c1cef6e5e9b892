#pragma once

namespace quenda::reports {

// Makes the program's own functions callable from report expressions:
// GetQualStatusName(code) — the name of a qualification status. No table of such names is
// kept, so it gives the empty text for every code. Called once at start-up (again is harmless).
void RegisterReportLanguageFunctions();

} // namespace quenda::reports
