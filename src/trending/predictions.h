#pragma once
#include "trending/trend_plot.h"
#include <QString>

namespace quenda::trending {

// Days after the latest plotted test until the fitted line reaches the latest test's
// required-action and alert limits. Rising lines are checked against the upper limits,
// falling ones against the lower; each limit only when it is shown (the exam has it and the
// options plot it). Nothing is predicted without the line option, after a failed fit or for
// a flat line.
void PredictLimits(TrendPlot &plot, const PlotOptions &options);

// ">9999" beyond 9999 days, else the whole days (truncated toward zero).
QString PredictionText(double days);

// The sentence printed under the plot; empty when nothing was predicted.
QString PredictionSentence(const TrendPlot &plot);

} // namespace quenda::trending
