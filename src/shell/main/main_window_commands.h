#pragma once
#include <functional>

class QWidget;

namespace quenda {

// The windows the main window opens but does not own. The program fills this table from the
// administration windows; a command left empty has no menu entry. Keeping the table here
// lets the main window be built and tested without those windows.
struct MainWindowCommands {
  // The plant/unit selection dialog; true when the user chose a plant/unit.
  std::function<bool(QWidget *parent)> selectPlant;
  // The program options dialog (it checks the right to save itself).
  std::function<void(QWidget *parent)> options;
  // The user accounts window (it checks the administration password itself).
  std::function<void(QWidget *parent)> userAccounts;
  // The data-sheet window (not modal: created on first use, brought forward afterwards).
  std::function<void(QWidget *parent)> enterTests;
  // The database manager (modal; the caller closes the databases and reconnects).
  std::function<void(QWidget *parent)> dbMaint;
  // The component editor (not modal: created on first use, brought forward afterwards).
  std::function<void(QWidget *parent)> editComponents;
  // The exam code definitions (modal: created, shown and destroyed).
  std::function<void(QWidget *parent)> defineExams;
  // The surveillance procedures (not modal: created on first use, brought forward afterwards).
  std::function<void(QWidget *parent)> defineSurveillances;
  // The trend plots of chosen exams and of chosen surveillances (each checks the right).
  std::function<void(QWidget *parent)> plotComponentExams;
  std::function<void(QWidget *parent)> plotSurveillances;
  // The update dialog (modal); true when it handed a program update to the installer, after
  // which the program closes.
  std::function<bool(QWidget *parent)> update;
  // Rebuilds the Reports menus of the open editor windows from the report definitions.
  std::function<void()> rebuildReportMenus;
};

} // namespace quenda
