/*
 * Runs the trend plot commands. Each one opens the record selector over the rows of a named SQL
 * script, reads the keys the selector left in the record list table, rebuilds the plot tables from
 * them and opens the trend plot window at the chosen report date. select sets up and runs the
 * dialog, and chosenKeys must run after select has returned true, since the list is filled by the
 * dialog. plotLastN is the shared path for the commands that give each chosen key its own plot;
 * the surveillance and exam-tests commands repeat its steps with their own plot-building loop.
 */
#include "plan/windows/trend_commands.h"
#include "base/limits.h"
#include "plan/windows/dlg_record_select.h"
#include "shell/data_module.h"
#include "trending/windows/frm_trend_plot.h"
#include <functional>

namespace quenda {

namespace {

// Per-command selector settings; testSelect both shows the test selection and switches on the
// selector's last-N choice, and it is false for every command except PlotExamTests.
struct SelectorSetup {
  QString script;
  QString caption;
  QString okCaption;
  bool testSelect = false;
};

// Shows the selector over the plant/unit rows of the script; true when it was confirmed.
// `parameters` sets the script's parameters, `report` receives the chosen report date.
bool select(TdmOps &dm, QWidget *parent, const SelectorSetup &setup,
            const std::function<void(db::Query &)> &parameters, QDate &reportDate) {
  TdlgRecordSelect selector(dm, parent);
  dm.LoadSQLScript(selector.SelectDataset(), setup.script, false);
  // The parameters are set after the script is loaded; an empty function, as
  // PlotSelectedSurveillances passes, leaves the script's parameters untouched.
  if (parameters) parameters(selector.SelectDataset());
  selector.setSelectCaption(setup.caption);
  selector.setShowTestSelect(setup.testSelect);
  selector.setAutoSelectLastN(setup.testSelect);
  selector.setShowPlotOptions(true);
  selector.setShowReportDate(true);
  selector.setOKButtonCaption(setup.okCaption);
  if (selector.exec() != QDialog::Accepted) return false;
  reportDate = selector.ReportDate();
  return true;
}

// The keys the selector left in this session's record list, in its order.
QStringList chosenKeys(TdmOps &dm) {
  db::Table &list = dm.tblRecordList;
  QStringList keys;
  // An inactive list gives no keys, so callers still clear the plot tables and show an empty plot
  // set.
  if (!list.isActive()) return keys;
  // Keys are trimmed of surrounding blanks before they are used as exam or surveillance ids.
  for (list.first(); !list.eof(); list.next()) keys << list.fieldByName("Rec_No").asString().trimmed();
  return keys;
}

void plotLastN(TdmOps &dm, QWidget *parent, const SelectorSetup &setup,
               const std::function<void(db::Query &)> &parameters) {
  // The right is checked before the dialog opens, so a user without itPLRun never sees the
  // selector.
  if (!dm.HasRight(itPLRun)) return;
  QDate reportDate;
  if (!select(dm, parent, setup, parameters, reportDate)) return;
  dm.ClearPlotTables();
  for (const QString &examId : chosenKeys(dm)) dm.AppendExamPlot(examId, true);
  ShowTrendPlots(dm, reportDate, parent);
}

} // namespace

void PlotSelectedComponentExams(TdmOps &dm, QWidget *parent) {
  plotLastN(dm, parent, {"rsExamTrend", "Plot selected Exams...", "Plot Selected Exams"},
            [](db::Query &q) { q.setParam("pTestType", int(TestType::Numeric)); });
}

void PlotSelectedSurveillances(TdmOps &dm, QWidget *parent) {
  if (!dm.HasRight(itPLRun)) return;
  QDate reportDate;
  if (!select(dm, parent, {"rsSurvTrendNum", "Plot selected Surveillances...", "Plot Selected Surveillances"}, {},
              reportDate))
    return;
  // Each surveillance's exams are appended with that surveillance's id, so an exam shared by two
  // chosen surveillances gets two plots.
  const QStringList surveillances = chosenKeys(dm);
  dm.ClearPlotTables();
  for (const QString &survId : surveillances)
    for (const QString &examId : dm.SurveillanceExams(survId)) dm.AppendExamPlot(examId, true, survId);
  ShowTrendPlots(dm, reportDate, parent);
}

void PlotExamTests(TdmOps &dm, QWidget *parent, const QString &examId, const QString &componentWord,
                   const QString &componentNumber, const QString &examCodeName) {
  if (!dm.HasRight(itPLRun)) return;
  const SelectorSetup setup{
      "rsExamTests",
      QString("Plot Trend: %1 [%2] Exam %3...").arg(componentWord, componentNumber, examCodeName),
      "Plot Selected Tests", true};
  QDate reportDate;
  // examId is captured by reference; this is sound because select runs the lambda before it
  // returns.
  if (!select(dm, parent, setup, [&](db::Query &q) { q.setParam("pExamID", examId); }, reportDate)) return;
  dm.ClearPlotTables();
  // Unlike the other commands, false is passed here, and the single plot is built from the tests
  // chosen in the selector.
  dm.AppendExamPlot(examId, false);
  ShowTrendPlots(dm, reportDate, parent);
}

void PlotComponentExams(TdmOps &dm, QWidget *parent, const QString &compId, const QString &componentWord,
                        const QString &componentNumber) {
  plotLastN(dm, parent,
            {"rsCompNExams", QString("Plot selected Exams for %1 [%2]...").arg(componentWord, componentNumber),
             "Plot Selected Exams"},
            [&](db::Query &q) { q.setParam("pCompID", compId); });
}

} // namespace quenda
