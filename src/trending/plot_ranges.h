#pragma once
#include "trending/trend_plot.h"

namespace quenda::trending {

// The value range over the measured values and the shown limits, the day offsets from the
// first test and the day range. Needs at least two points. Flat data gets a range of one;
// tests all on one day get a day range as if the last test were a day later.
void ComputeRanges(TrendPlot &plot, const PlotOptions &options);

// Scales both ranges by powers of ten into plotting units, adds the margins, rounds them
// outward and finds the exponents shown in the axis titles.
void ScaleAxes(TrendPlot &plot);

} // namespace quenda::trending
