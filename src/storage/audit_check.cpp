/*
 * Opens the database in a folder and turns the audit chain check into a flag and one line of text.
 * A database with no audit table is not intact, and a broken chain reports its first broken row
 * and the problem found there.
 */
#include "storage/audit_check.h"
#include "db/audit_chain.h"
#include "db/connection.h"

namespace quenda::storage {

AuditTrailCheck CheckAuditTrail(const QString &folder) {
  db::Connection connection;
  connection.setPath(folder);
  connection.connectDatabase();
  const std::optional<db::AuditChainCheck> check = db::checkAuditChain(connection);
  if (!check) return {false, "The audit trail is missing."};
  if (check->intact()) return {true, QString("Audit trail intact (%1 rows).").arg(check->rows)};
  return {false, QString("AUDIT TRAIL BROKEN at row %1: %2.").arg(*check->brokenAt).arg(check->problem)};
}

} // namespace quenda::storage
