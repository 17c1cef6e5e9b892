#pragma once
#include "db/data_source.h"
#include "db/table.h"
#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace quenda {

class TdmOps;
namespace widgets {
class DbEdit;
class DbDateEdit;
class DbNavigator;
} // namespace widgets

// "Append Data Sheet": the surveillance to run, the test date and the remarks common to all
// steps. The surveillance's revision shows through a private cursor and may be corrected here
// before the sheet is made.
class TdlgNewTestSheet : public QDialog {
  Q_OBJECT
public:
  explicit TdlgNewTestSheet(TdmOps &dm, QWidget *parent = nullptr);
  ~TdlgNewTestSheet() override;

  QString surveillanceKey() const;
  // Null when no date was typed (or the text is not a date: OK refuses that).
  QDate testDate() const;
  QString remarks() const;

  void accept() override;
  void reject() override;
  // Closes the dialog for the inactivity logout; a pending revision edit is posted.
  Q_INVOKABLE void closeForLogout();

private:
  void chooseSurveillance();
  void showRevisionLook();
  bool postRevision();
  bool checkTestDate();

  TdmOps &dm_;
  db::Table surveillance_;
  db::DataSource source_;
  QComboBox *cbxSurveillance_;
  QLineEdit *edtTestDate_;
  QPlainTextEdit *edtRemarks_;
  widgets::DbEdit *edtRevisionNumber_;
  widgets::DbDateEdit *edtRevisionDate_;
  widgets::DbNavigator *navRevision_;
};

} // namespace quenda
