#pragma once
#include "shell/main/main_window_commands.h"
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui {
class TfrmMain;
}

namespace quenda {

class TdmOps;
class TIniOut;
class TfrmAbout;
class InputActivityFilter;

// The program's main window: the session commands (data path, login, plant/unit, options,
// user accounts), the two-line status bar, the workstation settings in "Quenda.ini" and the
// idle timer that closes forgotten work and asks for a new login.
class TfrmMain : public QMainWindow {
  Q_OBJECT
  // Placement as kept in the settings file's item list.
  Q_PROPERTY(int Top READ Top WRITE setTop)
  Q_PROPERTY(int Left READ Left WRITE setLeft)
  Q_PROPERTY(TWindowState WindowState READ WindowState WRITE setWindowStateItem)

public:
  enum TWindowState { wsNormal, wsMinimized, wsMaximized };
  Q_ENUM(TWindowState)

  static constexpr int kIdleTimerMs = 5000;

  TfrmMain(TdmOps &dm, MainWindowCommands commands, QWidget *parent = nullptr);
  ~TfrmMain() override;

  // --- session operations ---
  // Data path (when askPath), login, databases; the menus and status bar follow.
  void ConnectAndLogin(bool askPath);
  // Reconnects to another data folder; the user logs in again.
  void SwitchDataPath(const QString &path);
  // Closes every open work window; true when there was one.
  bool CloseAllForms();
  // The idle time-out: the first one closes the open work, the next one (with nothing open)
  // forces a new login.
  void CloseAllOrRelogin();
  void EnableMenu(bool enabled);
  void UpdateStatusBar();
  // The status bar's count of the plant/unit's data sheets awaiting review.
  void UpdateReviewCount();

  // --- commands of the menus and toolbar ---
  void SelectPlant();
  void LoginNewUser();
  void ChangeUserPassword();
  void DatabaseManager();
  // "&Update %s ...": the update dialog, with the right to run it.
  void UpdateProgram();
  void SetDataPath();
  void ProgramOptions();
  void ManageUserAccounts();
  void EditComponents();
  void DefineExams();
  void DefineSurveillances();
  void ShowAbout();
  // "Enter && Log Data Sheets...": the data-sheet window, with the right to open it.
  void EnterTests();

  // What runs once when the window is first shown: the idle timer, the connect sequence and
  // the first-run help. Public so that tests can start a session without showing the window.
  void StartSession();
  // One tick of the idle timer.
  void IdleTick();
  // Closes without the shutdown question (after a program update has been installed).
  void setCloseWithoutAsking(bool on) { closeWithoutAsking_ = on; }

  // Opens the help pages and the support page; tests replace it.
  std::function<bool(const QUrl &)> openUrl;
  bool VirginRun() const { return virginRun_; }

  int Top() const;
  void setTop(int top);
  int Left() const;
  void setLeft(int left);
  TWindowState WindowState() const;
  void setWindowStateItem(TWindowState state);

  TfrmAbout *aboutBox() const;
  QTimer &idleTimer() { return idleTimer_; }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void setupCommands();
  void setupTrendingCommands();
  void restoreSettings();
  void saveSettings();
  void openHelpFile(const QString &name);
  bool closeWorkWindows(bool includeDialogs);
  void setupPlanCommands();

  TdmOps &dm_;
  MainWindowCommands commands_;
  std::unique_ptr<Ui::TfrmMain> ui_;
  TIniOut *ini_ = nullptr;
  InputActivityFilter *activity_ = nullptr;
  QTimer idleTimer_;
  QPointer<TfrmAbout> about_;
  QMenu *mnuTrending_ = nullptr;
  QAction *miEnterTests_ = nullptr;
  QMenu *mnuPlan_ = nullptr;
  QAction *miComponents_ = nullptr;
  QAction *miExamDef_ = nullptr;
  QAction *miSurvDef_ = nullptr;
  bool virginRun_ = true;
  bool started_ = false;
  bool closeWithoutAsking_ = false;
  // Set while a session change (connect, login) runs, so that an idle time-out inside one
  // cannot start another login within the first.
  bool changingSession_ = false;
};

} // namespace quenda
