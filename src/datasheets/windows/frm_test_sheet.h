#pragma once
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quenda {

class TdmOps;
namespace db {
class Dataset;
}
namespace widgets {
class DbControlGrid;
class DbGrid;
class DbNavigator;
class GridRowValues;
} // namespace widgets

// The data-sheet window: the open or the logged sheets on the left, the current sheet's steps
// as panels on the right, one per row, where results are typed; new sheets, erasing and
// logging. Results are typed without a command: the step's row goes into edit state by
// itself and is posted when another step is chosen or the window hides.
class TfrmTestSheet : public QMainWindow {
  Q_OBJECT
public:
  static constexpr int kPanelHeight = 66;

  explicit TfrmTestSheet(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmTestSheet() override;

  // The window of the main window's command: created on first use, brought to the front
  // afterwards.
  static TfrmTestSheet *Open(TdmOps &dm, QWidget *parent);
  static TfrmTestSheet *instance();

  // --- commands ---
  void NewSheet();
  void EraseSheet();
  void LogSheet();
  // A logged sheet reviewed by this user, with an optional comment; never one's own.
  void ReviewSheet();
  // A reviewed sheet sent back to awaiting review, with a reason.
  void ReopenSheet();
  // The audit rows of the sheet and of the tests logged from it.
  void ShowSheetChanges();
  void RefreshSheets();

  // The open or the logged sheets (cbxView).
  void setView(int index);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void buildLayout();
  void viewChanged();
  void enableCommands();
  void followSheets();
  void readAgainIfChanged(db::Dataset &dataset);
  void buildPanel(QWidget *panel, const widgets::GridRowValues &row, bool live);
  void searchProcedure(const QString &text);
  void focusValueEntry();
  void showCurrentStep();
  void restorePlacement();
  void savePlacement();
  bool logged() const;
  int sheetNumber() const;

  TdmOps &dm_;
  QPushButton *btnExit_, *btnHelp_, *btnAppendTestSheet_, *btnLogSheets_, *btnPrintTestSheet_;
  widgets::DbNavigator *navTestSheet_, *navTestSheetData_;
  QComboBox *cbxView_;
  widgets::DbGrid *grdSurveillance_;
  QLineEdit *edtSearch_;
  widgets::DbControlGrid *cgTestSheetData_;
  QAction *miNew_, *miErase_, *miLogSheets_, *miReview_, *miReopen_, *miShowChanges_;
  QMenu *mnuReports_;
  bool registered_ = false;
  bool focusQueued_ = false;
};

} // namespace quenda
