#pragma once
#include "admin/db_maintenance.h"
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quenda {

class TdmOps;

// The database manager window: the data folder it works on, the four operations and their
// log. The work itself is DbMaintenance's.
class TfrmDBMaint : public QDialog {
  Q_OBJECT
public:
  TfrmDBMaint(TdmOps &dm, const QString &dataPath, const QString &aliasName, QWidget *parent = nullptr);

  DbMaintenance &maintenance() { return maintenance_; }
  QString DataPath() const { return maintenance_.DataFolder(); }

  // The path edit was left; a changed text changes the folder.
  void dataPathEdited();
  void browseFolder();

  QLineEdit *edtDataPath;
  QToolButton *btnBrowseFolder;
  QPushButton *btnCheckTables, *btnIndexTables, *btnBackupTables, *btnRestoreTables, *btnHelp, *btnClose;
  QPlainTextEdit *Memo1;

protected:
  void reject() override;

private:
  void setRunning(bool running);
  void addLine(const QString &line, bool clear);

  TdmOps &dm_;
  DbMaintenance maintenance_;
  bool running_ = false;
};

// The main window's "Database Manager..." command: shows the window modally. The caller
// closes the windows and databases before and reconnects afterwards; a folder changed here
// has been written as the data folder alias.
void ExecuteDBMaint(TdmOps &dm, QWidget *parent);

} // namespace quenda
