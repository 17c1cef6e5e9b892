#pragma once
#include "db/audit_trail.h"

namespace quenda::storage {

// How the audit trail names the rows of the operations and plant/unit databases: by
// component number, exam code, test date, procedure and data sheet, as people look them up.
db::AuditPlan QuendaAuditPlan();

} // namespace quenda::storage
