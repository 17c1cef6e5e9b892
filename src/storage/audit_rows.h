#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quenda::db {
class Connection;
}

namespace quenda::storage {

// Which audit rows to read; empty parts do not narrow.
struct AuditRowFilter {
  QDate since, until;  // days of the change (UTC), both included
  QString user;
  QString component;  // component number
  QString table;
  QString recordKey;  // with table: one record's rows
  std::optional<int> sheetNo;  // the rows of a data sheet and of the tests logged from it
};

// The audit rows matching the filter, oldest first, each as the texts of the columns AuditColumnTitles() names.
QList<QStringList> ReadAuditRows(db::Connection &connection, const AuditRowFilter &filter);
// Column titles of the rows read, in their order.
QStringList AuditColumnTitles();

} // namespace quenda::storage
