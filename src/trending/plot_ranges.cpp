#include "trending/plot_ranges.h"
#include <algorithm>
#include <cmath>

namespace quenda::trending {

namespace {

// Every scaling loop stops here: no finite double needs more steps of ten, and values that
// are not finite must not spin a loop forever.
constexpr int kMaxDecades = 400;

bool needsScaling(double v, double limit) { return std::abs(v) < limit && v != 0; }

// Multiplies lo, hi and factor by 10 while either end is small and not zero.
void scaleUp(double &lo, double &hi, double &factor, double limit) {
  for (int i = 0; i < kMaxDecades && (needsScaling(lo, limit) || needsScaling(hi, limit)); ++i) {
    lo *= 10;
    hi *= 10;
    factor *= 10;
  }
}

void widen(double &lo, double &hi, double share) {
  lo -= std::abs(hi - lo) * share;
  hi += std::abs(hi - lo) * share;
  lo = std::floor(lo);
  hi = std::ceil(hi);
}

int decimalExponent(double v, double ceiling) {
  int e = 0;
  for (int i = 0; i < kMaxDecades && v >= ceiling; ++i, ++e) v /= 10;
  for (int i = 0; i < kMaxDecades && v < 1; ++i, --e) v *= 10;
  return e;
}

} // namespace

void ComputeRanges(TrendPlot &plot, const PlotOptions &options) {
  const int n = plot.count();
  if (n < 2) return;
  plot.ymin = plot.ymax = plot.y[0];
  plot.xmin = 0;
  plot.firstDay = plot.x[0];
  for (int i = 0; i < n; ++i) {
    plot.ymin = std::min(plot.ymin, plot.y[i]);
    plot.ymax = std::max(plot.ymax, plot.y[i]);
    for (LimitKind limit : kLimitKinds) {
      if (!LimitShown(plot, limit, options)) continue;
      plot.ymin = std::min(plot.ymin, plot.limits[i][limit]);
      plot.ymax = std::max(plot.ymax, plot.limits[i][limit]);
    }
    plot.x[i] -= plot.firstDay;
  }
  if (plot.ymax == plot.ymin) plot.ymax += 1;
  // Tests all on one day leave no day range to scale; the axis then spans that day.
  plot.xmax = std::max(plot.x[n - 1], 1) * 1.1;
}

void ScaleAxes(TrendPlot &plot) {
  plot.ys = 1;
  scaleUp(plot.ymin, plot.ymax, plot.ys, 100);
  widen(plot.ymin, plot.ymax, 0.25);
  plot.xs = 1;
  scaleUp(plot.xmin, plot.xmax, plot.xs, 10);
  widen(plot.xmin, plot.xmax, 0.03);
  plot.ex = decimalExponent(std::max(std::abs(plot.xmin), std::abs(plot.xmax)) / plot.xs, 100);
  plot.ey = decimalExponent(std::max(std::abs(plot.ymin), std::abs(plot.ymax)) / plot.ys, 1000);
}

} // namespace quenda::trending
