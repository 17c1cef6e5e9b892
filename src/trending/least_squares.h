#pragma once
#include "trending/trend_plot.h"
#include <vector>

namespace quenda::trending {

// A least-squares polynomial in t, where t maps the x values onto [-1, 1] as t = p + f * x.
struct UnitIntervalFit {
  int status = FitTooFewPoints;
  std::vector<double> coefficients; // c0 + c1 t + c2 t^2 ..., all 0 unless status is FitOk
  double p = 0;
  double f = 0;
};

// Fits `terms` powers of t by the normal equations, solved by Gaussian elimination with
// partial pivoting; a pivot below 1e-7 in size makes the system singular. All x equal
// cannot be mapped onto [-1, 1] and counts as singular.
UnitIntervalFit FitOnUnitInterval(const std::vector<double> &x, const std::vector<double> &y, int terms);

// The straight line through the plot's points: sets a, b and the fit status (a and b stay
// 0 when the fit fails). Needs the day offsets of ComputeRanges.
void FitLeastSquares(TrendPlot &plot);

} // namespace quenda::trending
