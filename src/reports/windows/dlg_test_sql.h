#pragma once
#include "db/query.h"
#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QTableWidget;

namespace quenda::reports {

// Runs one SQL text of a definition on a report connection and shows its rows; "Save Changes"
// hands the edited text back. Like every report SQL, the text must be one read-only statement.
class TdlgTestSQL : public QDialog {
  Q_OBJECT
public:
  TdlgTestSQL(db::Connection &connection, const QString &sql, QWidget *parent = nullptr);
  ~TdlgTestSQL() override;
  QString sqlText() const;
  void setSqlText(const QString &sql);
  void RunQuery();
  QString status() const;
  int resultRows() const;

private:
  db::Connection &connection_;
  std::unique_ptr<db::Query> AdsQuery1;
  QPlainTextEdit *memSQL, *memStatus;
  QTableWidget *grdResult;
};

} // namespace quenda::reports
