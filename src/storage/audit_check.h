#pragma once
#include <QString>

namespace quenda::storage {

struct AuditTrailCheck {
  bool intact = false;
  QString text;  // one line for the check's log
};

// Checks the hash chain of the audit trail in folder's database: "Audit trail intact (N
// rows)." or where it breaks first. A database without the audit table is not intact.
AuditTrailCheck CheckAuditTrail(const QString &folder);

} // namespace quenda::storage
