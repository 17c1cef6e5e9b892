#pragma once
#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;

namespace quenda {

class TdmOps;

namespace widgets {
class DbGrid;
class DbNavigator;
enum class NavButton;
} // namespace widgets

// The installation's exam codes, pump and valve codes on their own tabs: a list on the left,
// the chosen definition's fields on the right, and the assignment of the chosen definition
// to many components at once through the record selector. Shown modally, one use at a time.
class TfrmExamDefinitions : public QDialog {
  Q_OBJECT

public:
  explicit TfrmExamDefinitions(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmExamDefinitions() override;

  // The main window's command: created, shown modally and destroyed.
  static void Execute(TdmOps &dm, QWidget *parent);

  // Whether the current definition has a numeric result.
  bool definitionIsNumeric() const;

  // --- commands ---
  void newDefinition();
  void editDefinition();
  void deleteDefinition();
  void assignToComponents();
  // The tabs: 0 pump codes, 1 valve codes.
  void setView(int index);

  // Closes the record selector when it is open, else the window (its edit posted, or
  // given up when it cannot be).
  Q_INVOKABLE void closeForLogout();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QWidget *buildFields();
  bool beforeNavigator(widgets::NavButton button);
  void registerHandlers();
  void clearHandlers();
  void StateChange();
  void ExamDefinitionDataChange();
  void ViewChange();
  void enableControls();
  void colourFields();

  TdmOps &dm_;
  QToolButton *btnExit_ = nullptr, *btnHelp_ = nullptr;
  QPushButton *btnAssignToComponents_ = nullptr;
  widgets::DbNavigator *navExamDefinition_ = nullptr;
  QTabBar *tcView_ = nullptr;
  widgets::DbGrid *grdExamDefinition_ = nullptr;
  QList<QWidget *> fields_, limitValues_, limitControls_;
  QAction *miNew_ = nullptr, *miDelete_ = nullptr;
  QMenu *mnuReports_ = nullptr;
  bool handlersRegistered_ = false;
};

} // namespace quenda
