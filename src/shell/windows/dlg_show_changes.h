#pragma once
#include "storage/audit_rows.h"
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgShowChanges;
}

namespace quenda::db {
class Connection;
}

namespace quenda {

// The audit rows of one record (or one data sheet): every change with when, who, where from,
// the values before and after and the reason. Read only: the trail cannot be changed.
class TdlgShowChanges : public QDialog {
  Q_OBJECT
public:
  TdlgShowChanges(const QString &record, const QList<QStringList> &rows, QWidget *parent = nullptr);
  ~TdlgShowChanges() override;

private:
  std::unique_ptr<Ui::TdlgShowChanges> ui_;
};

// Reads the audit rows of filter from connection and shows them, titled with what the record
// is ("Test of P-101 / VIB / 2024-03-01").
void ShowChanges(QWidget *parent, db::Connection &connection, const storage::AuditRowFilter &filter,
                 const QString &record);

} // namespace quenda
