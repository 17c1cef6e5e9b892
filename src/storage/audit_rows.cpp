/*
 * Reads the audit trail table as rows of display texts. kColumns fixes both the selected columns
 * and their titles, so AuditColumnTitles and ReadAuditRows stay aligned. ReadAuditRows builds a
 * WHERE clause from the filter, with one placeholder per condition, and binds the values in the
 * same order.
 */
#include "storage/audit_rows.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/connection.h"

namespace quenda::storage {

namespace {
// (column, title), in the order the rows show them.
const std::pair<const char *, const char *> kColumns[] = {
    {"AuditNo", "No."},         {"Changed_On", "Changed (UTC)"}, {"UserName", "User"},
    {"Workstation", "Workstation"}, {"Operation", "Operation"}, {"TableName", "Table"},
    {"Identification", "Record"}, {"Field_Name", "Field"},       {"Old_Value", "Old value"},
    {"New_Value", "New value"}, {"Reason", "Reason"},           {"Caused_By", "Caused by"},
};
} // namespace

QStringList AuditColumnTitles() {
  QStringList titles;
  for (const auto &[column, title] : kColumns) titles << title;
  return titles;
}

QList<QStringList> ReadAuditRows(db::Connection &connection, const AuditRowFilter &filter) {
  // Starts with a condition that is always true, so the AND join stays valid when no filter part
  // is set.
  QStringList where{"1 = 1"};
  QVariantList params;
  // Each condition and its value are appended together, which keeps each "?" matched to its value
  // by position.
  const auto add = [&](const QString &condition, const QVariant &value) {
    where << condition;
    params << value;
  };
  if (filter.since.isValid()) add("Changed_On >= ?", filter.since.toString(Qt::ISODate));
  // The bound is the day after until, compared with "<", so changes made on the until day itself
  // are kept.
  if (filter.until.isValid()) add("Changed_On < ?", filter.until.addDays(1).toString(Qt::ISODate));
  // User and table match without regard to case, while component and record key must match
  // exactly.
  if (!filter.user.isEmpty()) add("UPPER(UserName) = UPPER(?)", filter.user);
  if (!filter.component.isEmpty()) add("Component_Number = ?", filter.component);
  if (!filter.table.isEmpty()) add("UPPER(TableName) = UPPER(?)", filter.table);
  if (!filter.recordKey.isEmpty()) add("Record_Key = ?", filter.recordKey);
  if (filter.sheetNo) add("SheetNo = ?", *filter.sheetNo);
  QStringList columns;
  for (const auto &[column, title] : kColumns) columns << column;
  db::Statement select = connection.prepare(QString("SELECT %1 FROM %2 WHERE %3 ORDER BY AuditNo")
                                                .arg(columns.join(", "), db::kAuditTable, where.join(" AND ")),
                                            "Reading the audit trail");
  select.bindAll(params);
  QList<QStringList> rows;
  while (select.step()) {
    QStringList row;
    // NULL columns become empty texts, so every row has one text for each title.
    for (int i = 0; i < select.columnCount(); ++i) row << (select.isNull(i) ? QString() : select.value(i).toString());
    rows << row;
  }
  return rows;
}

} // namespace quenda::storage
