#pragma once
#include "reports/engine/report_template.h"
#include <QDialog>

class QFrame;
class QPushButton;

namespace quenda {
class TdmOps;
namespace widgets {
class DbGrid;
}
} // namespace quenda

namespace quenda::reports {

class TdlgStdReport;

// The template list of the report dialog's group: reorder, clone, delete and design reports,
// and edit their menu texts in place. Works on the data module's definitions table, which the
// report dialog has filtered to its group.
class TdlgRptTemplates : public QDialog {
  Q_OBJECT
public:
  TdlgRptTemplates(TdmOps &dm, TdlgStdReport *reportDialog);
  ~TdlgRptTemplates() override;

  void MoveUp() { move(-1); }
  void MoveDown() { move(+1); }
  void EditReport();
  void DeleteReport();
  // Clones the current report under a new menu title and description; false when cancelled
  // or refused.
  bool NewReport();
  void OpenMaintenanceEditor();

  widgets::DbGrid *grid() const { return grdTemplates; }
  QFrame *sidePanel() const { return pnlSide; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void move(int direction);
  void stateChanged();

  TdmOps &dm_;
  TdlgStdReport *dialog_;
  widgets::DbGrid *grdTemplates;
  QFrame *pnlSide;
  QPushButton *btnUp, *btnDown, *btnEditReport, *btnDeleteReport, *btnNewReport, *btnClose;
};

} // namespace quenda::reports
