#pragma once
#include "datasheets/sheet_rows_table.h"
#include "db/connection.h"
#include "db/data_source.h"
#include "db/query.h"
#include "db/table.h"
#include "shell/idle_monitor.h"
#include "shell/rights.h"
#include "shell/session_folders.h"
#include "plan/plan_codes.h"
#include "plan/unique_key_rules.h"
#include "shell/session_options.h"
#include "storage/alias_file.h"
#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace quenda {

class TIniOut;
namespace plan {
class IstPlan;
}
namespace trending {
class PlotSet;
}
struct SheetLogging;

enum TTestSheetView { tvOpen, tvLogged, tvAwaitingReview };

// The one data module of the program: it owns every connection, every shared dataset and the
// session state, and runs the rules several windows share (record stamps, sticky editing,
// idle posting, session tables, stored scripts). Windows bind to its data sources and assign
// its published event handlers; they never open their own connection to the shared tables.
//
// The connect sequence, login and rules live in their own files (dm_*.cpp) and rule classes;
// this class is their public face.
class TdmOps : public QObject {
  Q_OBJECT
public:
  using Notify = std::function<void()>;

  explicit TdmOps(const SessionFolders &folders, QObject *parent = nullptr);
  ~TdmOps() override;

  // --- connections ---
  db::Connection adcOps, adcPlant, adcSession, adcHome;

  // --- shared datasets ---
  // Exam codes (per record type), component numbers and surveillance numbers are unique:
  // their tables check that again as they write a row.
  db::Table tblOptions, tblUsers, tblPlant, tblReportTemplates;
  plan::UniqueKeyTable tblExamDefinition;
  db::Table tblEDLookup, tblSQL;
  plan::UniqueKeyTable tblComponents;
  db::Table tblComponentsSearch, tblExams, tblHistory;
  plan::UniqueKeyTable tblSurveillance;
  db::Table tblSurvSteps, tblTestSheet;
  SheetRowsTable tblTestSheetData;
  db::Table tblTSLookup, tblTSEDLookup, tblTSCompLookup, tblRecordList, tblPlots, tblPlotPoints,
      tblPlotEXLookup, tblPlotEDLookup, tblPlotCOLookup, tblPlotSULookup;
  db::Query qryExamIDLookup, qryOps, qryPlant, qryPlant2, qrySession;

  // --- data sources ---
  db::DataSource dtsOptions, dtsPlant, dtsReportTemplates, dtsExamDefinition, dtsComponents,
      dtsExams, dtsHistory, dtsSurveillance, dtsSurvSteps, dtsTestSheet, dtsTestSheetData, dtsPlots;

  // --- folders and files (every folder ends with "/") ---
  QString HomeDir() const { return folders_.homeDir; }
  QString PrivateDir() const { return folders_.privateDir; }
  QString DataPath() const { return dataPath_; }
  QString CoreDataPath() const { return folders_.coreDataPath(); }
  QString UpdatePath() const { return dataPath_ + "Updates/"; }
  QString FilterPath() const { return dataPath_ + "Filters/"; }
  QString TemplatePath() const { return dataPath_ + "Templates/"; }
  QString PlantPath() const { return BuildPlantPath(plantCode_, plantUnit_); }
  QString PhotoPath() const { return PlantPath() + "Photos/"; }
  QString ValidationPath() const { return PlantPath() + "Validation/"; }
  // The data folder's settings file; empty while the data path is not valid.
  QString DBIniFile() const { return dbIniFile_; }
  // The alias files: this user's own (written) and the program folder's (the site default).
  storage::AliasFiles AliasFiles() const { return {folders_.configDir, folders_.homeDir}; }
  // The workstation settings file "Quenda.ini" in the session folder.
  TIniOut &WorkstationSettings() const { return *workstationIni_; }

  bool DataPathValid() const { return dataPathValid_; }
  bool DataIsLocal() const { return dataIsLocal_; }
  bool OptionsLocked() const { return optionsLocked_; }
  QDate OptionsLockDate() const { return optionsLockDate_; }
  int OpsRevision() const { return opsRevision_; }
  int PlantRevision() const { return plantRevision_; }
  qint32 SessionID() const { return sessionId_; }
  // The number in this workstation's semaphore file name.
  quint32 SemaphoreNumber() const { return semaphoreNumber_; }

  // --- the selected plant/unit ---
  QString PlantCode() const { return plantCode_; }
  QString PlantUnit() const { return plantUnit_; }
  QString PlantName() const { return plantName_; }
  void SetPlant(const QString &code, const QString &unit, const QString &name);
  QString UnitName() const { return "Unit " + plantUnit_; }
  QString PlantUnitName() const;
  bool PlantIsEmpty();

  // --- the current user ---
  QString UserName() const { return userName_; }
  QString EmployeeID() const { return employeeId_; }
  bool UserLoggedIn() const { return userLoggedIn_; }
  const Rights &CurrentRights() const { return rights_; }

  // Decides whether a data folder is reached locally (repairs and updates run only then).
  std::function<bool(const QString &)> isLocalPath;

  // --- session flags and views ---
  bool MultiRecordEdit = false;
  bool KeyboardVerifyDeletes = false;
  bool Busy = false;
  bool AllowPlantInsert = false;
  bool AutoUpdate = false;
  bool AutoModify = false;
  bool ReportsChanged = false;
  // The plan views (read here; set with SetComponentsOrder, SetComponentsView and
  // SetExamDefinitionView, which apply them).
  const TComponentOrder &ComponentsOrder = planViews_.componentsOrder;
  const TComponentView &ComponentsView = planViews_.components;
  const TExamDefinitionView &ExamDefinitionView = planViews_.examDefinitions;
  TTestSheetView TestSheetView = tvOpen;

  const SessionOptions &Options() const { return options_; }

  // --- published event handlers (assigned by windows, cleared when they close) ---
  Notify OptionsOnStateChange, PlantOnDataChange, PlantOnStateChange, PlantAfterScroll,
      ComponentsOnDataChange, ComponentsOnStateChange, ComponentsAfterScroll,
      ComponentsOnViewChange, ExamsOnStateChange, ExamsAfterScroll, ExamDefinitionOnStateChange,
      ExamDefinitionAfterScroll, ExamDefinitionOnViewChange, ExamDefinitionOnDataChange,
      HistoryOnStateChange, HistoryOnDataChange, SurveillanceOnDataChange,
      SurveillanceOnStateChange, SurveillanceAfterScroll, SurvStepsOnStateChange,
      TestSheetOnStateChange, TestSheetAfterScroll, TestSheetDataOnStateChange,
      TestSheetOnViewChange, ReportTemplatesOnStateChange;

  // --- start-up and connections ---
  bool SetupDataPath();
  void OpenOpsDatabase();
  bool SetOpsTablesActive(bool active);
  void OpenPlantDatabase();
  void ClosePlantDatabase();
  // Closes the plant/unit and operations databases; the session ends with them (nobody is
  // logged in until the next login).
  void CloseDatabases();
  void ChangeDataPath(const QString &path);
  int ReadDBRevision(const QString &folder);
  void WriteDBRevision(const QString &folder, int revision);
  void UpdateOpsRevision(const QString &folder, int current);
  void UpdatePlantRevision(const QString &folder, int current);
  void CopyCoreData(const QString &folder);
  void CopyPlantStandardTables(const QString &folder);
  // Data path (when askPath), login, operations database, its tables, the plant/unit.
  // onConnectFinished is called at the end in every case (the main window refreshes itself).
  void ConnectAndLogin(bool askPath);
  bool OpsConnected() const { return adcOps.isConnected(); }
  bool PlantConnected() const { return adcPlant.isConnected(); }

  // --- login and rights ---
  bool Login();
  bool HasRight(int right, bool silent = false);
  void ClearRights();
  void ChangePassword();
  Rights BuildRights(db::Dataset &users) const;

  // --- shared rules ---
  void InitDefaultOptions();
  void LoadOptions();
  void SetModifiedBy(db::Dataset &dataset);
  void SetStickyTag(db::Dataset &dataset, bool sticky);
  void CheckStickyEdit(db::Dataset &dataset);
  void PostAndClearTag(db::Dataset &dataset);
  void PostPending(db::Dataset &dataset);
  // What a window closed by the idle log-out does with its pending edit: PostPending, unless
  // the user is being asked "Cancel changes?" — then the edit is cancelled, not saved.
  void SettlePending(db::Dataset &dataset);
  void ResetInactivityFlag(db::DataSource &source) { idle_.resetSource(source); }
  // One tick of the idle timer (every 5 seconds): record idle posts and the application
  // idle time-out, which calls onApplicationIdle (the main window's close-all-and-relogin).
  void IdleTick() { idle_.tick(); }
  void ResetApplicationIdle() { idle_.resetApplication(); }
  void CheckIdleEdits() { idle_.checkIdleEdits(); }
  Notify onApplicationIdle;

  void ClearSessionRows(db::Table &table);
  bool LoadSQLScript(db::Query &query, const QString &name, bool silent);
  bool ExecSQLText(db::Query &query, const QString &sql);
  bool ExecScriptQuery(db::Query &query, const QString &name, bool report);
  void SwapSequence(db::Table &table, const QString &fieldName, int direction);
  bool ValueExists(const QString &value, const QString &tableName, const QString &fieldName);
  QString BuildPlantPath(const QString &code, const QString &unit) const;
  QStringList ListPlantFolders(const QString &folder) const;
  void SetPlantTablesActive(bool active);
  void LoadComponentsView();
  void SaveComponentsView();

  // Called at the end of ConnectAndLogin (menus and status bar follow the new state).
  Notify onConnectFinished;
  // Called when the data path or the user changed inside a session operation, before its
  // next dialog (the status bar follows at once).
  Notify onSessionChanged;

  // --- data sheets (dm_datasheets.cpp; rules in src/datasheets) ---
  // Shows the open, the logged or the logged sheets awaiting review; TestSheetOnViewChange
  // follows.
  void SetTestSheetView(TTestSheetView view);
  bool TestSheetIsEmpty() const;
  // A new open sheet for the surveillance with one row per step, each with the date (unless
  // null) and the remarks (unless empty).
  void NewTestSheet(const QString &survId, const QString &remarks, const QDate &testDate);
  // The current sheet and its rows; a sheet held elsewhere is kept whole, with the message.
  void EraseTestSheet();
  // Logs the current sheet into the history, all or nothing; true when it was logged.
  bool LogTestSheet();
  // Logs the current sheet row alone.
  void LogTestSheetRow();
  // Marks the current (logged) sheet reviewed by this user, with the comment; never the
  // user's own. True when it was.
  bool ReviewTestSheet(const QString &comment);
  // Sends the current reviewed sheet back to awaiting review, after asking the reason.
  bool ReopenTestSheet();
  // How many logged sheets of the plant/unit await review (0 without one open).
  int SheetsAwaitingReview();
  // The status letter of the value in the named field of the table's current row, judged
  // against that row's flags and limits.
  QString EvaluateStatus(const db::Dataset &table, const QString &fieldName) const;
  // The current sheet row's typed result as the sheet shows it.
  QString TestMVDisplayText() const;
  // Puts the current sheet row into edit state; a lock or other failure is shown: false.
  bool EditTestSheetRow();

  // --- IST plan (dm_plan.cpp; rules in src/plan) ---
  // Filters the component table and its search copy; ComponentsOnViewChange follows always.
  void SetComponentsView(TComponentView view);
  // Switches the component table's index ("ByCompNo", "BySystem", "PRIMARY").
  void SetComponentsOrder(TComponentOrder order);
  // The component view shows no component.
  bool ComponentsIsEmpty() const;
  // Whether any component (either type, removed ones too) has the number; the component
  // table keeps its filter, order and current row.
  bool ComponentNumberExists(const QString &number);
  // Erases the current component with its exams and everything that hangs on them, all or
  // nothing; false (after "Database is being edited by another user...") when a row stayed
  // locked elsewhere.
  bool EraseComponent();
  // Inserts an exam of the current component for the definition key and leaves it in insert
  // state; the only way an exam is inserted.
  void InsertExam(const QString &examDefId);
  // Creates and posts an exam of the current component from the definition.
  void AddExamFromDefinition(const QString &examDefId);
  // Erases the current exam with its history, sheet lines and surveillance steps, all or
  // nothing; false after the lock message.
  bool EraseExam();
  // Inserts a test of the current exam and leaves it in insert state; the only way a test
  // is inserted.
  void InsertHistory();
  // The status letter of the current test.
  QString CalcHistoryStatus() const;
  // Recalculates the current exam along its history from the current test on (the whole
  // reference history when all), all or nothing; false after the lock message when a test or
  // the exam stayed locked elsewhere. The history stays on the test it started from.
  bool RecalcExamStatus(bool all);
  // The limits and the next-due date of the exam being edited.
  void tblExamsCalcLimits();
  void CalcNextTestDue();

  // Filters the definition table; ExamDefinitionOnViewChange follows always.
  void SetExamDefinitionView(TExamDefinitionView view);
  bool ExamDefinitionIsEmpty() const;
  // Inserts a definition of the current view's record type and leaves it in insert state.
  void InsertExamDefinition();
  // Erases the current definition; refused with "Item is referenced in the Component Exams
  // database. Unable to erase" while the open plant/unit uses it. False when it stayed locked.
  bool EraseExamDefinition();
  // Fills list with "[code] name<TAB>key" of each definition of the record type that the
  // component does not carry yet, by code.
  void GetExamDefinitionList(QStringList &list, const QString &componentKey, const QString &recordType);

  // Inserts a step at the end of the current surveillance and leaves it in insert state.
  void InsertSurvStep();
  // Erases the current surveillance with its steps; refused with "Item is referenced in the
  // Data Sheet database. Unable to erase" while a data sheet uses it. False after the lock
  // message.
  bool EraseSurveillance();

  // --- trend plots (dm_trending.cpp; rules in src/trending) ---
  // Deletes this session's plots and points; the next plot is number 1 again.
  void ClearPlotTables();
  // Appends the plot of an exam: its last P_PlotLastN tests (lastN), else the tests listed in
  // this session's record list; tagged with the surveillance when one is given. A failing
  // script is shown with its name and appends nothing.
  void AppendExamPlot(const QString &examId, bool lastN, const QString &survId = {});
  // The numeric exams of a surveillance's steps, once per step, in step order.
  QStringList SurveillanceExams(const QString &survId);
  // Builds and stores every plot's page for the report date; returns the number of plots.
  int ConstructPlots(const QDate &reportDate);
  // The plot set: points, page commands.
  trending::PlotSet &Plots() { return *plots_; }

  // --- standard reports (dm_reports.cpp; rules in src/reports/rules) ---
  // Set only while a clone or a report update inserts a definition; other inserts are
  // cancelled silently.
  bool AllowReportInsert = false;
  // The group's last MenuSeq, taken by the guarded insert.
  int LastMenuSeq = 0;
  // Filters the definitions table to a group (and a menu group); an empty group shows all.
  void FilterReportGroup(const QString &group, const QString &menuGroup = {});
  // Modified := now; the dataset is being edited or inserted.
  void SetModifiedStamp(db::Dataset &dataset);
  // The insert guard, the defaults of a new definition and ReportsChanged on post, for the
  // data module's definitions table and the maintenance editor's own one.
  void WireReportDefinitions(db::Table &table);

private:
  void createDatasets();
  void wireOpsTables();
  void wirePlantTables();
  void wireSessionTables();
  void wireTestSheets();
  SheetLogging sheetLogging();
  void wireEvents();
  void wirePlanRules();
  void wireTrending();
  void wireReports();
  bool verifyStructure(const QString &folder, const QString &structureFile, bool repair);
  bool checkRevision(const QString &folder, bool plant);
  // Connects the operations database and announces this workstation with its semaphore file.
  // A semaphore file that cannot be made disconnects again: false when fromLogin, else the
  // [1000] error is raised.
  bool connectOps(bool fromLogin);
  db::Connection &connectionFor(const QString &folder);
  void runUpdateScripts(db::Query &query, const QString &prefix, int current);
  void opsConnected();
  void opsDisconnected();
  bool openUsersTable();
  void forwardUnlessAutoUpdate(const Notify &handler) const;
  void setSessionFilter(db::Table &table);

  SessionFolders folders_;
  std::unique_ptr<TIniOut> workstationIni_;
  QString dataPath_;
  QString dbIniFile_;
  bool dataPathValid_ = false;
  bool dataIsLocal_ = true;
  bool optionsLocked_ = false;
  QDate optionsLockDate_;
  int opsRevision_ = 0;
  int plantRevision_ = 0;
  qint32 sessionId_ = 0;
  quint32 semaphoreNumber_ = 0;
  bool semaphoreCreatedByLogin_ = false;

  QString plantCode_ = "~";
  QString plantUnit_ = "1";
  QString plantName_;

  QString userName_;
  QString employeeId_;
  bool userLoggedIn_ = false;
  Rights rights_ = Rights::all();

  SessionOptions options_;
  IdleMonitor idle_;
  plan::PlanViews planViews_;
  std::unique_ptr<plan::IstPlan> plan_;
  std::unique_ptr<trending::PlotSet> plots_;
};

// The data module of the running program (created at start-up, before the main window).
TdmOps &dmOps();
void setDmOps(TdmOps *module);

} // namespace quenda
