/*
 * Hashes audit rows into a chain and checks a stored trail against it. auditRowHash feeds SHA-256
 * the previous row's hash, then each value with a type marker. checkAuditChain reads every audit
 * row in row-identity order and recomputes each hash from the stored one before it. It stops at
 * the first gap in numbering or the first mismatched hash, then compares the identity sequence
 * with the last row read to find rows cut from the end.
 */
#include "db/audit_chain.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/connection.h"
#include <QCryptographicHash>

namespace quenda::db {

QString auditRowHash(const QString &previousHash, const QVariantList &values) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(previousHash.toUtf8());
  for (const QVariant &value : values) {
    if (value.isNull()) {
      // Null takes its own marker, unlike the 0x02 of any value, so null and empty text hash
      // apart.
      hash.addData(QByteArrayView("\x01\x1f", 2));
      continue;
    }
    hash.addData(QByteArrayView("\x02", 1));
    hash.addData(value.toString().toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
  }
  return QString::fromLatin1(hash.result().toHex());
}

std::optional<AuditChainCheck> checkAuditChain(Connection &connection) {
  const QString table = QLatin1String(kAuditTable);
  if (!connection.catalog().tableExists(table)) return std::nullopt;
  const QStringList fields = auditFieldNames();
  QStringList columns;
  for (const QString &f : fields) columns << quoteIdentifier(f);
  const QString rid = quoteIdentifier(QLatin1String(kRowIdColumn));
  Statement rows = connection.prepare(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                          .arg(rid, columns.join(QStringLiteral(", ")), quoteIdentifier(table)),
                                      QStringLiteral("Checking the audit trail"));
  AuditChainCheck check;
  QString previousHash;
  qint64 previousNo = 0;
  qint64 lastRowId = 0;
  // Column 0 is the row identity and the fields follow, so Hash lands at fields.size(): with 16
  // fields, values are columns 1 to 15 and the hash is column 16.
  const int hashColumn = int(fields.size());
  while (rows.step()) {
    lastRowId = rows.value(0).toLongLong();
    QVariantList values;
    for (int i = 1; i < hashColumn; ++i) values << (rows.isNull(i) ? QVariant() : rows.value(i));
    const qint64 number = values.first().toLongLong();
    const QString stored = rows.isNull(hashColumn) ? QString() : rows.value(hashColumn).toString();
    ++check.rows;
    // previousNo starts at 0, so the first row must be number 1.
    if (number != previousNo + 1) {
      check.brokenAt = number;
      check.problem = QStringLiteral("audit row %1 follows row %2: rows were removed or slipped in").arg(number).arg(previousNo);
      return check;
    }
    if (stored != auditRowHash(previousHash, values)) {
      check.brokenAt = number;
      check.problem = QStringLiteral("audit row %1 does not match its hash: it or the row before it was changed").arg(number);
      return check;
    }
    previousHash = stored;
    previousNo = number;
  }
  // AUTOINCREMENT keeps the highest identity ever given, also of rows deleted since.
  Statement sequence = connection.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                                          QStringLiteral("Checking the audit trail"));
  sequence.bind(1, table);
  // Without a sequence row for the table, step() returns false and the check stays intact.
  if (sequence.step() && sequence.value(0).toLongLong() > lastRowId) {
    check.brokenAt = previousNo;
    check.problem = previousNo == 0 ? QStringLiteral("every audit row was removed")
                                    : QStringLiteral("rows after audit row %1 were removed").arg(previousNo);
  }
  sequence.reset();
  return check;
}

} // namespace quenda::db
