#pragma once
#include <QMainWindow>
#include <QPointer>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace quenda {

class TdmOps;

namespace widgets {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbNavigator;
enum class NavButton;
} // namespace widgets

// The component editor: the IST components of the open plant/unit with their exams, the
// exams' limits, status and interval, and the exams' recorded tests. It binds to the data
// module's shared components, exams and history tables and follows their state through the
// data module's handler slots while it is shown.
class TfrmISTPlan : public QMainWindow {
  Q_OBJECT

public:
  static constexpr int kDefaultWidth = 955;
  static constexpr int kDefaultHeight = 530;

  explicit TfrmISTPlan(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmISTPlan() override;

  // Pump or Valve: the word of the current component.
  QString componentWord() const { return compWord_; }
  // Whether the current exam has a numeric result.
  bool examIsNumeric() const { return numeric_; }

  void EnableFormControls();

  // --- component commands ---
  void editComponent();
  void postComponent();
  void removeRestoreComponent();
  void newComponent();
  void findComponent();
  void deleteComponent();
  // cbxView's and cbxOrder's items.
  void setView(int index);
  void setOrder(int index);
  void notImplemented();
  // --- exam commands ---
  void assignExam();
  void editExam();
  void deleteExam();
  void moveExam(int direction);
  void recalcLimits();
  void calcNextDue();
  // --- test commands ---
  void editTest();
  void deleteTest();
  void recalcStatus();
  // The audit trail of the current exam or test.
  void showExamChanges();
  void showTestChanges();

  // Closes the topmost dialog this window opened, else the window itself.
  Q_INVOKABLE void closeForLogout();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void buildMenus();
  QWidget *buildTopBar();
  QWidget *buildHeader();
  QWidget *buildInfoPage();
  QWidget *buildPumpPanel(QWidget *parent);
  QWidget *buildValvePanel(QWidget *parent);
  QWidget *buildTrendPage();
  QWidget *buildExamPanel(QWidget *parent);
  QWidget *buildLimitsPanel(QWidget *parent);
  QWidget *buildTestPanel(QWidget *parent);
  void wireNavigators();
  bool beforeNavigator(widgets::NavButton button, int table);

  void registerHandlers();
  void clearHandlers();
  void ISTCompDataChanged();
  void ISTCompStateChange();
  void ISTCompAfterScroll();
  void ISTCompViewChange();
  void ISTExamStateChange();
  void ISTExamAfterScroll();
  void ISTHistStateChange();
  void updateCaption();
  void colourComponentFields();
  void colourExamFields();
  void colourTestFields();
  void enableTrend();
  void enableNavigators();
  void readPlacement();
  void savePlacement();

  TdmOps &dm_;
  QString compWord_ = QStringLiteral("Pump");
  bool numeric_ = true;

  QToolButton *btnExit_ = nullptr, *btnHelp_ = nullptr, *btnSearch_ = nullptr;
  widgets::DbNavigator *navComp_ = nullptr, *navExam_ = nullptr, *navISTHist_ = nullptr;
  QComboBox *cbxOrder_ = nullptr, *cbxView_ = nullptr;
  QLabel *lblComp_No_ = nullptr;
  QTabWidget *pgcPlan_ = nullptr;
  QWidget *pnlType_ = nullptr, *pnlPumpInfo_ = nullptr, *pnlValveInfo_ = nullptr;
  widgets::DbGrid *grdISTExam_ = nullptr, *grdISTHist_ = nullptr;
  QGroupBox *grpHist_ = nullptr;
  QToolButton *btnExamUp_ = nullptr, *btnExamDown_ = nullptr;
  QPushButton *btnCalcTestDue_ = nullptr, *btnCalcLimits_ = nullptr, *btnRecalcStatus_ = nullptr;
  QList<QWidget *> componentFields_, examFields_, numericExamFields_, testFields_;
  // Per limit line: the flag box and its units label.
  QList<QPair<widgets::DbCheckBox *, QLabel *>> limitLines_;
  QList<QWidget *> passFailDisabled_;
  QLabel *lblExceptionUnits_ = nullptr;
  QWidget *edtEXAM_ = nullptr;

  QMenu *mnuComponent_ = nullptr, *mnuReports_ = nullptr, *mnuTrend_ = nullptr, *mnuTools_ = nullptr,
        *mnuConfiguration_ = nullptr;
  QAction *miNew_ = nullptr, *miFind_ = nullptr, *cmRemoveRestore_ = nullptr, *miCopy_ = nullptr,
          *miPaste_ = nullptr, *miDelete_ = nullptr, *miPlotExam_ = nullptr, *miPlotExams_ = nullptr,
          *miValidation_ = nullptr, *miPlotOptions_ = nullptr;
  bool handlersRegistered_ = false;
};

} // namespace quenda
