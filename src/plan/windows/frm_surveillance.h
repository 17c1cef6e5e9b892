#pragma once
#include <QMainWindow>

class QAction;
class QMenu;
class QToolButton;

namespace quenda {

class TdmOps;

namespace widgets {
class DbGrid;
class DbNavigator;
class IncrementalSearchEdit;
enum class NavButton;
} // namespace widgets

// The surveillance procedures of the open plant/unit and their steps, each step performing one
// exam of one component; the step's exam is chosen in the record selector. Not modal: one
// window, created on first use and brought to the front afterwards.
class TfrmSurveillance : public QMainWindow {
  Q_OBJECT

public:
  static constexpr int kDefaultWidth = 780;
  static constexpr int kDefaultHeight = 400;

  explicit TfrmSurveillance(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmSurveillance() override;

  // The main window's command.
  static TfrmSurveillance *Open(TdmOps &dm, QWidget *parent);

  // --- commands ---
  void newSurveillance();
  void editSurveillance();
  void deleteSurveillance();
  void newStep();
  void editStep();
  void deleteStep();
  void moveStep(int direction);
  // The step's exam through the record selector; only while the step is being edited.
  void chooseStepExam();

  // Closes the record selector when it is open, else the window.
  Q_INVOKABLE void closeForLogout();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QWidget *buildFields();
  QWidget *buildSteps();
  bool beforeNavigator(widgets::NavButton button, bool steps);
  void registerHandlers();
  void clearHandlers();
  void SurveillanceStateChange();
  void SurvStepsStateChange();
  void enableControls();
  void readPlacement();
  void savePlacement();

  TdmOps &dm_;
  widgets::DbNavigator *navSurveillance_ = nullptr, *navSurvSteps_ = nullptr;
  widgets::DbGrid *grdSurveillance_ = nullptr, *grdSurvSteps_ = nullptr;
  widgets::IncrementalSearchEdit *edtSearch_ = nullptr;
  QWidget *edtStepDescription_ = nullptr;
  QList<QWidget *> fields_;
  QAction *miNew_ = nullptr, *miDelete_ = nullptr;
  QMenu *mnuReports_ = nullptr;
  bool handlersRegistered_ = false;
};

} // namespace quenda
