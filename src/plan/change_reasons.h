#pragma once

namespace quenda::db {
class Dataset;
class Table;
} // namespace quenda::db

namespace quenda::plan {

// Asks "Reason for change:" for the change about to be written to table and hands the answer
// to the audit trail with it; a cancelled question stops the change (Abort).
void RequireChangeReason(db::Table &table);

// Whether the exam being edited changes its reference value or a limit while it has logged
// tests: what judged them. Setting up an exam before its first test needs no reason.
bool ChangesJudgementOfLoggedTests(db::Table &exams);

} // namespace quenda::plan
