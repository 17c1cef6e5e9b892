#pragma once
#include "db/data_source.h"
#include "db/table.h"
#include "reports/rules/report_sql.h"
#include <QDialog>

class QLabel;
class QListWidget;
class QTabWidget;

namespace quenda {
class TdmOps;
}

namespace quenda::reports {

// The maintenance editor: every column of every definition (all groups), the SQL texts with
// the tables, fields and indexes of their database, Test SQL, and the version stamps.
class TdlgRptTblEdit : public QDialog {
  Q_OBJECT
public:
  TdlgRptTblEdit(TdmOps &dm, const QString &recNo, QWidget *parent = nullptr);
  ~TdlgRptTblEdit() override;

  db::Table &table() { return tblRT; }
  void SetModifiedStamp();
  void SetAllModifiedStamps();
  // Opens the test window on the current page's SQL; stores its text when it is saved.
  void TestSQL();
  // For the page shown: the SQL column and the database code column.
  QString pageSqlColumn() const;
  QString pageDbColumn() const;
  QTabWidget *pages() const { return pages_; }
  QStringList tableNames() const;

private:
  void pageChanged();
  void tableChosen(const QString &name);
  db::Connection &dmConnection(const QString &code);

  TdmOps &dm_;
  db::Table tblRT;
  db::DataSource dtsRT;
  ReportConnection ops_, plant_, session_;
  QTabWidget *pages_;
  QListWidget *lstTables, *lstFields, *lstIndexes;
  QLabel *lblFields;
};

} // namespace quenda::reports
