/*
 * Builds, wires and tears down the program's single data module. The constructor takes the session
 * identity from the workstation number and points the session and home connections at their
 * folders. It then binds each table's data source and wires indexes, master–detail links, stamps
 * on post, scroll and state forwarding to the window handlers, and per-session filters. Forwarding
 * reads each published handler when the event fires, so windows may assign or clear handlers at
 * any time. A file-level pointer, set by setDmOps and cleared by the destructor, backs dmOps().
 */
#include "shell/data_module.h"
#include "base/ini_out.h"
#include "base/path_helpers.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "base/workstation.h"
#include "db/audit_trail.h"
#include "db/db_error.h"
#include "plan/ist_plan.h"
#include "shell/messages.h"
#include "shell/shell_ui.h"
#include "storage/audit_plan.h"
#include "storage/structure_check.h"
#include "trending/plot_set.h"
#include <QDir>
#include <QFile>

namespace quenda {

namespace {
// This pointer is not owned. setDmOps stores it and the module's own destructor clears it.
TdmOps *current = nullptr;
} // namespace

TdmOps &dmOps() {
  // The check only runs in debug builds. Calling dmOps before setDmOps is a precondition violation
  // that release builds do not catch.
  Q_ASSERT(current != nullptr);
  return *current;
}

void setDmOps(TdmOps *module) { current = module; }

// The tables take connection references in their initialisers. This works because the header
// declares adcOps, adcPlant, adcSession and adcHome before every table.
TdmOps::TdmOps(const SessionFolders &folders, QObject *parent)
    : QObject(parent),
      tblOptions(adcOps, "OPTIONS.ADT"), tblUsers(adcOps, "QUENDAPS.ADT"),
      tblPlant(adcOps, "plant.ADT"), tblReportTemplates(adcOps, "STDREPORTS.ADT"),
      tblExamDefinition(adcOps, "EXAMDEFINITION.ADT", "EXAM_CODE", {"RECORD_TYPE"}),
      tblEDLookup(adcOps, "EXAMDEFINITION.ADT"),
      tblSQL(adcHome, "SQL.ADT"),
      tblComponents(adcPlant, "COMPONENTS.adt", "Component_Number"),
      tblComponentsSearch(adcPlant, "COMPONENTS.adt"),
      tblExams(adcPlant, "EXAMS.adt"), tblHistory(adcPlant, "HISTORY.adt"),
      tblSurveillance(adcPlant, "SURVEILLANCE.ADT", "Procedure"),
      tblSurvSteps(adcPlant, "SURVEILLANCE_STEPS.ADT"), tblTestSheet(adcPlant, "TestSheet.adt"),
      tblTestSheetData(adcPlant, "TESTSHEET_DATA.ADT"), tblTSLookup(adcPlant, "SURVEILLANCE.ADT"),
      tblTSEDLookup(adcOps, "EXAMDEFINITION.ADT"), tblTSCompLookup(adcPlant, "COMPONENTS.adt"),
      tblRecordList(adcPlant, "T_RECORDLIST.adt"), tblPlots(adcPlant, "T_PLOTS.adt"),
      tblPlotPoints(adcPlant, "T_PLOTPOINTS.adt"), tblPlotEXLookup(adcPlant, "EXAMS.adt"),
      tblPlotEDLookup(adcOps, "EXAMDEFINITION.ADT"), tblPlotCOLookup(adcPlant, "COMPONENTS.adt"),
      tblPlotSULookup(adcPlant, "SURVEILLANCE.ADT"),
      qryExamIDLookup(adcPlant), qryOps(adcOps), qryPlant(adcPlant), qryPlant2(adcPlant),
      qrySession(adcSession),
      isLocalPath(IsLocalPath), folders_(folders), workstationIni_(std::make_unique<TIniOut>()) {
  // The session ID and the semaphore number both come from the workstation number; the session ID
  // is narrowed to qint32.
  sessionId_ = qint32(WorkstationNumber());
  semaphoreNumber_ = WorkstationNumber();
  ClearRights();
  // The audit plan is set before any connection is pointed at a folder or verified below.
  db::setAuditPlan(storage::QuendaAuditPlan());

  adcSession.setPath(folders_.privateDir);
  adcHome.setPath(folders_.homeDir);
  workstationIni_->setFileName(folders_.privateDir + "Quenda");
  // A new workstation starts from the program folder's settings template.
  if (!QFile::exists(workstationIni_->FileName()) && QFile::exists(folders_.homeDir + "Quenda.ini") &&
      QFile::copy(folders_.homeDir + "Quenda.ini", workstationIni_->FileName()))
    // The copy keeps the template's permissions: read-only in a system-wide installation.
    QFile::setPermissions(workstationIni_->FileName(), QFile::ReadOwner | QFile::WriteOwner);

  createDatasets();
  // Every later disconnect of the operations database runs opsDisconnected.
  connect(&adcOps, &db::Connection::afterDisconnect, this, [this] { opsDisconnected(); });

  bool sessionOk = false;
  try {
    // The check runs with repair enabled. An exception counts as a failure, so the constructor
    // does not throw from here; it shows the error and finishes constructing.
    sessionOk = verifyStructure(folders_.privateDir, folders_.homeDir + "QuendaSession.ads", true);
  } catch (const std::exception &) {
    sessionOk = false;
  }
  if (!sessionOk) ErrorBox(msg::kSessionVerifyFailed);
}

TdmOps::~TdmOps() {
  try {
    CloseDatabases();
  } catch (...) {
    // Shutting down: nothing useful can be done with a failure to close.
  }
  // The session and home connections are closed outside the try block, so they are disconnected
  // even when CloseDatabases fails.
  adcSession.disconnectDatabase();
  adcHome.disconnectDatabase();
  // The pointer is cleared only if it points to this module, so destroying another instance leaves
  // the registered one in place.
  if (current == this) current = nullptr;
}

// Each data source is bound to its table before the wiring below. The wiring uses these sources as
// master sources and connects to their signals.
void TdmOps::createDatasets() {
  dtsOptions.setDataset(&tblOptions);
  dtsPlant.setDataset(&tblPlant);
  dtsReportTemplates.setDataset(&tblReportTemplates);
  dtsExamDefinition.setDataset(&tblExamDefinition);
  dtsComponents.setDataset(&tblComponents);
  dtsExams.setDataset(&tblExams);
  dtsHistory.setDataset(&tblHistory);
  dtsSurveillance.setDataset(&tblSurveillance);
  dtsSurvSteps.setDataset(&tblSurvSteps);
  dtsTestSheet.setDataset(&tblTestSheet);
  dtsTestSheetData.setDataset(&tblTestSheetData);
  dtsPlots.setDataset(&tblPlots);

  wireOpsTables();
  wirePlantTables();
  wireSessionTables();
  wirePlanRules();
  wireTrending();
  wireReports();
  wireTestSheets();
  wireEvents();

  // Only the plant, component, exam and history sources are watched for idle edits.
  idle_.watch(dtsPlant);
  idle_.watch(dtsComponents);
  idle_.watch(dtsExams);
  idle_.watch(dtsHistory);
  // The hooks read options_ and the flags through lambdas, so values changed later by LoadOptions
  // take effect without reinstalling the hooks.
  idle_.setHooks({
      .recordIdleMinutes = [this] { return options_.recordIdleMinutes; },
      .appIdleMinutes = [this] { return options_.appIdleMinutes; },
      .autoModify = [this] { return AutoModify; },
      .busy = [this] { return Busy; },
      .postPending = [this](db::Dataset &d) { PostPending(d); },
      .postsWait = [] { return CancelChangesQuestionOpen(); },
      .beep = [] { prompter().beep(); },
      .applicationIdle = [this] { if (onApplicationIdle) onApplicationIdle(); },
  });
}

void TdmOps::wireOpsTables() {
  tblUsers.setIndexName("BYUSERNAME");
  tblPlant.setIndexName("PLANT");
  tblReportTemplates.setIndexName("BYGROUP");
  tblExamDefinition.setIndexName("PRIMARY");
  tblEDLookup.setIndexName("PRIMARY");
  tblSQL.setIndexName("BYID");
  tblSQL.setReadOnly(true);

  // Defaults are set before loading, so options missing from the table keep a value. afterPost
  // reloads, so options_ always reflects the saved row.
  tblOptions.afterOpen = [this](db::Dataset &) {
    InitDefaultOptions();
    LoadOptions();
  };
  tblOptions.beforePost = [this](db::Dataset &d) { SetModifiedBy(d); };
  tblOptions.afterPost = [this](db::Dataset &) { LoadOptions(); };

  tblPlant.beforeInsert = [this](db::Dataset &) {
    // Throwing db::Abort cancels the insert unless AllowPlantInsert is set.
    if (!AllowPlantInsert) throw db::Abort();
  };
  tblPlant.onNewRecord = [](db::Dataset &d) {
    // New plants get default labels: LABEL_1 to LABEL_10 become "Custom 1" to "Custom 10",
    // LABEL_R1 to LABEL_R4 become "Custom 1" to "Custom 4", and the two memo labels become "Custom
    // Memo".
    for (int i = 1; i <= 10; ++i) d.fieldByName(QString("LABEL_%1").arg(i)).setValue(QString("Custom %1").arg(i));
    d.fieldByName("LABEL_M").setValue(QString("Custom Memo"));
    for (int i = 1; i <= 4; ++i) d.fieldByName(QString("LABEL_R%1").arg(i)).setValue(QString("Custom %1").arg(i));
    d.fieldByName("LABEL_RM").setValue(QString("Custom Memo"));
  };
  tblPlant.beforeDelete = [this](db::Dataset &d) {
    // Deleting the selected plant resets the code to "~", the not-selected marker that
    // PlantUnitName tests.
    if (d.fieldByName("PLANT_CODE").asString() == plantCode_) {
      plantCode_ = "~";
      plantName_.clear();
    }
  };
  tblPlant.afterOpen = [this](db::Dataset &d) {
    // The selected plant's name follows edits of its record.
    d.fieldByName("PLANT_NAME").onChange = [this](db::Field &f) {
      if (f.dataset().fieldByName("PLANT_CODE").asString() == plantCode_) plantName_ = f.asString();
    };
  };
  tblPlant.afterScroll = [this](db::Dataset &d) {
    CheckStickyEdit(d);
    if (PlantAfterScroll) PlantAfterScroll();
  };
  tblPlant.beforePost = [this](db::Dataset &d) { SetModifiedBy(d); };
  tblReportTemplates.afterPost = [this](db::Dataset &) { ReportsChanged = true; };
  tblExamDefinition.beforePost = [this](db::Dataset &d) { SetModifiedBy(d); };
  tblExamDefinition.afterScroll = [this](db::Dataset &d) {
    CheckStickyEdit(d);
    if (ExamDefinitionAfterScroll) ExamDefinitionAfterScroll();
  };
}

void TdmOps::wirePlantTables() {
  tblComponents.setIndexName("ByCompNo");
  tblComponentsSearch.setIndexName("ByCompNo");
  tblExams.setIndexName("BYSEQNO");
  // The links form a chain from components to exams (COMP_ID) and from exams to history (EXAM_ID),
  // so scrolling a component refilters both detail tables.
  tblExams.setMasterSource(&dtsComponents);
  tblExams.setMasterFields("COMP_ID");
  tblHistory.setIndexName("BYDATE");
  tblHistory.setMasterSource(&dtsExams);
  tblHistory.setMasterFields("EXAM_ID");
  tblSurveillance.setIndexName("BYPROCEDURE");
  tblSurvSteps.setIndexName("BYSEQNO");
  tblSurvSteps.setMasterSource(&dtsSurveillance);
  tblSurvSteps.setMasterFields("SURV_ID");
  tblTestSheet.setIndexName("PRIMARY");
  tblTestSheetData.setIndexName("BYSEQNO");
  tblTestSheetData.setMasterSource(&dtsTestSheet);
  tblTestSheetData.setMasterFields("SheetNo");
  tblTSLookup.setIndexName("BYPROCEDURE");
  tblTSEDLookup.setIndexName("PRIMARY");
  tblTSCompLookup.setIndexName("PRIMARY");
  for (db::Table *t : {&tblPlotEXLookup, &tblPlotEDLookup, &tblPlotCOLookup, &tblPlotSULookup})
    t->setIndexName("PRIMARY");

  // The list type is spelled out because &tblTestSheetData is a SheetRowsTable*, so a plain braced
  // list could not deduce one element type. The list at 437 holds only db::Table pointers and
  // needs no type.
  for (db::Table *t : std::initializer_list<db::Table *>{&tblComponents, &tblExams, &tblHistory, &tblSurveillance,
                                                        &tblSurvSteps, &tblTestSheetData})
    t->beforePost = [this](db::Dataset &d) { SetModifiedBy(d); };

  // Component, surveillance and test sheet scrolls only forward the event. Exams, history, steps
  // and sheet rows also run the sticky-edit check.
  tblComponents.afterScroll = [this](db::Dataset &) { forwardUnlessAutoUpdate(ComponentsAfterScroll); };
  tblExams.afterScroll = [this](db::Dataset &d) {
    CheckStickyEdit(d);
    forwardUnlessAutoUpdate(ExamsAfterScroll);
  };
  tblHistory.afterScroll = [this](db::Dataset &d) { CheckStickyEdit(d); };
  tblSurveillance.afterScroll = [this](db::Dataset &) { forwardUnlessAutoUpdate(SurveillanceAfterScroll); };
  tblSurvSteps.afterScroll = [this](db::Dataset &d) { CheckStickyEdit(d); };
  tblTestSheet.afterScroll = [this](db::Dataset &) { forwardUnlessAutoUpdate(TestSheetAfterScroll); };
  tblTestSheetData.afterScroll = [this](db::Dataset &d) { CheckStickyEdit(d); };
}

void TdmOps::wireSessionTables() {
  tblRecordList.setIndexName("BYSESSIONID");
  tblPlots.setIndexName("BYPLOTNO");
  tblPlotPoints.setIndexName("BYDATE");
  tblPlotPoints.setMasterFields("PlotNo");
  tblPlotPoints.setMasterSource(&dtsPlots);
  // Each session table is filtered to this session's ID on open, stamps new rows with that ID, and
  // clears this session's rows before it closes.
  for (db::Table *t : {&tblRecordList, &tblPlots, &tblPlotPoints}) {
    t->beforeOpen = [this](db::Dataset &d) { setSessionFilter(static_cast<db::Table &>(d)); };
    t->onNewRecord = [this](db::Dataset &d) { d.fieldByName("SessionID").setValue(sessionId_); };
    t->beforeClose = [this](db::Dataset &d) { ClearSessionRows(static_cast<db::Table &>(d)); };
  }
}

void TdmOps::setSessionFilter(db::Table &table) {
  // For example, session ID 7 gives the filter "SessionID=7".
  table.setFilter(QString("SessionID=%1").arg(sessionId_));
  table.setFiltered(true);
}

void TdmOps::forwardUnlessAutoUpdate(const Notify &handler) const {
  if (handler && !AutoUpdate) handler();
}

void TdmOps::wireEvents() {
  // Passes a data source's signal on to a published handler; the plan and test tables stay
  // quiet while AutoUpdate is on.
  auto forward = [this](db::DataSource &source, void (db::DataSource::*signal)(),
                        const Notify TdmOps::*handler, bool planTable) {
    connect(&source, signal, this, [this, handler, planTable] {
      const Notify &h = this->*handler;
      // Plan and test tables stay quiet while AutoUpdate is on. The options, templates and exam
      // definition sources always forward.
      if (h && !(planTable && AutoUpdate)) h();
    });
  };
  const auto state = &db::DataSource::stateChanged;
  const auto data = &db::DataSource::dataChanged;

  forward(dtsOptions, state, &TdmOps::OptionsOnStateChange, false);
  // The plant source is wired directly because any state or data change also resets its inactivity
  // flag. Data changes reach the window only in Browse state.
  connect(&dtsPlant, state, this, [this] {
    ResetInactivityFlag(dtsPlant);
    if (PlantOnStateChange) PlantOnStateChange();
  });
  connect(&dtsPlant, data, this, [this] {
    ResetInactivityFlag(dtsPlant);
    if (tblPlant.state() == db::DatasetState::Browse && PlantOnDataChange) PlantOnDataChange();
  });
  forward(dtsReportTemplates, state, &TdmOps::ReportTemplatesOnStateChange, false);
  forward(dtsExamDefinition, state, &TdmOps::ExamDefinitionOnStateChange, false);
  forward(dtsExamDefinition, data, &TdmOps::ExamDefinitionOnDataChange, false);
  forward(dtsComponents, state, &TdmOps::ComponentsOnStateChange, true);
  forward(dtsComponents, data, &TdmOps::ComponentsOnDataChange, true);
  forward(dtsExams, state, &TdmOps::ExamsOnStateChange, true);
  forward(dtsHistory, state, &TdmOps::HistoryOnStateChange, true);
  forward(dtsHistory, data, &TdmOps::HistoryOnDataChange, true);
  forward(dtsSurveillance, state, &TdmOps::SurveillanceOnStateChange, true);
  forward(dtsSurveillance, data, &TdmOps::SurveillanceOnDataChange, true);
  forward(dtsSurvSteps, state, &TdmOps::SurvStepsOnStateChange, true);
  forward(dtsTestSheet, state, &TdmOps::TestSheetOnStateChange, true);
  forward(dtsTestSheetData, state, &TdmOps::TestSheetDataOnStateChange, true);
}

void TdmOps::SetPlant(const QString &code, const QString &unit, const QString &name) {
  // An empty code becomes "~" (not selected) and an empty unit becomes "1".
  plantCode_ = code.isEmpty() ? QString("~") : code;
  plantUnit_ = unit.isEmpty() ? QString("1") : unit;
  plantName_ = name;
}

QString TdmOps::PlantUnitName() const {
  if (plantCode_ == "~") return "(Plant not selected.)";
  // For example, code "P1", name " North " and unit "2" give "(P1) North -- Unit 2".
  return "(" + plantCode_ + ") " + plantName_.trimmed() + " -- Unit " + plantUnit_;
}

bool TdmOps::PlantIsEmpty() {
  // An inactive plant table counts as empty.
  if (!tblPlant.isActive()) return true;
  return tblPlant.recordCount() == 0;
}

// The working status shows the check's progress text as it runs.
bool TdmOps::verifyStructure(const QString &folder, const QString &structureFile, bool repair) {
  const bool good = storage::VerifyStructure(folder, structureFile, repair, "Local",
                                             [](const QString &text) { shellUi().setWorkingStatus(text); });
  // The check may just have made the audit table or added fields: the trail of a connection
  // already open on the folder follows.
  if (good)
    for (db::Connection *c : {&adcOps, &adcPlant})
      if (c->isConnected() && QDir::cleanPath(c->path()) == QDir::cleanPath(folder)) c->audit().install();
  return good;
}

} // namespace quenda
