#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

namespace quenda::db {

class Connection;

// The hash of one audit row: SHA-256, as lowercase hex, over the previous row's hash (empty
// for the first row) and the row's values in the order of auditFieldNames() but the last
// (the hash itself). Null and empty values hash apart.
QString auditRowHash(const QString &previousHash, const QVariantList &values);

struct AuditChainCheck {
  qint64 rows = 0;
  // The number of the first row that does not follow from the one before (its hash or its
  // number), or of the last intact row when rows after it were removed.
  std::optional<qint64> brokenAt;
  QString problem;
  bool intact() const { return !brokenAt; }
};

// Reads the whole audit trail in the order it was written and recomputes the chain. A row
// edited outside the program breaks its own hash; one removed or slipped in breaks the
// numbering or the next row's hash; rows cut off the end leave the table's identity
// sequence ahead of its last row. nullopt when the database has no audit table.
std::optional<AuditChainCheck> checkAuditChain(Connection &connection);

} // namespace quenda::db
