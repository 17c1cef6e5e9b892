// The trend plots as the data module offers them: the session's plot set, appended from the
// stored scripts and turned into pages. The rules live in src/trending.
#include "shell/data_module.h"
#include "trending/plot_set.h"

namespace quenda {

// Builds the plot set on the plant's tables and the two shared queries. It must run before any
// other method in this file, because each of them dereferences plots_.
void TdmOps::wireTrending() {
  const trending::PlotTables tables{
      .plant = adcPlant,
      .plots = tblPlots,
      .points = tblPlotPoints,
      .examLookup = tblPlotEXLookup,
      .examDefinitionLookup = tblPlotEDLookup,
      .componentLookup = tblPlotCOLookup,
      .surveillanceLookup = tblPlotSULookup,
      .scriptQuery = qryPlant,
      .listQuery = qryPlant2,
  };
  trending::SetupPlotTables(tables);
  plots_ = std::make_unique<trending::PlotSet>(
      tables, trending::PlotHooks{
                  .sessionId = [this] { return sessionId_; },
                  .loadScript = [this](db::Query &q, const QString &name) { LoadSQLScript(q, name, false); },
                  .runScript = [this](db::Query &q, const QString &name) { return ExecScriptQuery(q, name, true); },
              });
}

void TdmOps::ClearPlotTables() { plots_->clear(); }

void TdmOps::AppendExamPlot(const QString &examId, bool lastN, const QString &survId) {
  // The number of recent exams taken comes from the options record as it was last loaded.
  plots_->appendExamPlot(examId, lastN, options_.plotLastN, survId);
}

QStringList TdmOps::SurveillanceExams(const QString &survId) { return plots_->surveillanceExams(survId); }

int TdmOps::ConstructPlots(const QDate &reportDate) {
  // The options are copied at call time; later changes to options_ do not affect plots already
  // built.
  const trending::PlotOptions options{
      .plotLastN = options_.plotLastN,
      .grid = options_.plotGrid,
      .connect = options_.plotConnect,
      .linearRegression = options_.plotLinearRegression,
      .plotLimits = {options_.plotUR, options_.plotUA, options_.plotLA, options_.plotLR},
  };
  return plots_->constructPlots({options, reportDate, PlantUnitName()});
}

} // namespace quenda
