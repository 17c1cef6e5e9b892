#pragma once
#include "trending/plot_commands.h"
#include "trending/trend_plot.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quenda::db {
class Connection;
class Query;
class Table;
} // namespace quenda::db

namespace quenda::trending {

// The session's plot tables and the datasets the plot rules read them with. The plot and
// point tables are filtered to this workstation's session; the points are a detail of the
// plots on PlotNo, in date order.
struct PlotTables {
  db::Connection &plant;
  db::Table &plots;
  db::Table &points;
  db::Table &examLookup;
  db::Table &examDefinitionLookup;
  db::Table &componentLookup;
  db::Table &surveillanceLookup;
  db::Query &scriptQuery; // runs the stored append scripts
  db::Query &listQuery;   // the exams of a surveillance
};

// What the plot rules need from the session around them.
struct PlotHooks {
  std::function<qint32()> sessionId;
  // Loads a stored script into the query; raises "SQL script [%s] not found." when missing.
  std::function<void(db::Query &, const QString &name)> loadScript;
  // Runs the loaded script; a database error is shown with the script name: false.
  std::function<bool(db::Query &, const QString &name)> runScript;
};

// Gives the plot table its look-up fields (component, exam, definition, surveillance). Call
// once, while the tables are closed.
void SetupPlotTables(const PlotTables &tables);

// The session's plot set: clearing it, appending one plot per exam from the stored scripts,
// loading a plot's points, building every page's commands and reading them back.
class PlotSet {
public:
  // The options window accepts 1 to 999 tests.
  static constexpr int kMaxLastN = 999;

  PlotSet(const PlotTables &tables, PlotHooks hooks);

  // Deletes this session's plots and points and starts numbering plots from 1 again.
  void clear();
  // Appends the plot of an exam, numbered after the last one: its lastN most recent tests
  // ("trAppendExamLN"), or the tests listed in the session's record list ("trAppendExam").
  // A plot and its points are written together or not at all. False when the script failed.
  bool appendExamPlot(const QString &examId, bool lastN, int lastNCount, const QString &survId);
  // The numeric exams of the surveillance's steps, in step order, once per step.
  QStringList surveillanceExams(const QString &survId);
  // Plots counted so far by appendExamPlot.
  int plotCounter() const { return plotCounter_; }

  // The plot row the plot table is on, and its points in date order.
  void loadPlotPoints(PlotInfo &info, std::vector<PlotPoint> &points);
  // Builds and stores the page commands of every plot row (a plot with fewer than two points
  // keeps an empty page); returns the number of plots. All pages are stored or none.
  int constructPlots(const PageContext &context);

  // Plots in the session's set.
  int plotCount();
  // The stored commands of the page-th plot (1-based, in PlotNo order); empty when none.
  QByteArray pageCommands(int page);
  // Every page's commands, in order.
  QList<QByteArray> allPages();

private:
  void refreshTables();

  PlotTables t_;
  PlotHooks hooks_;
  int plotCounter_ = 0;
};

// The last-N script with its one "%d" filled from the plot option, kept within 1..999.
QString FillLastNScript(QString sql, int lastN);

} // namespace quenda::trending
