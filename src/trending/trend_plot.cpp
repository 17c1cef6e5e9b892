/*
 * Resets a plot and loads the row's kind and limit flags, then the tests' day numbers, values and
 * limits, in date order.
 */
#include "trending/trend_plot.h"
#include "base/day_numbers.h"
#include <algorithm>
#include <cmath>

namespace quenda::trending {

bool LimitShown(const TrendPlot &plot, LimitKind limit, const PlotOptions &options) {
  return plot.limitFlags[limit] && options.plotLimits[limit];
}

void FillPlot(TrendPlot &plot, const PlotInfo &info, std::vector<PlotPoint> points) {
  plot = TrendPlot{};
  plot.kind = info.kind;
  plot.limitFlags = info.limitFlags;
  std::erase_if(points, [](const PlotPoint &p) { return !IsValidProgramDate(p.testDate); });
  // A stable sort keeps tests with the same date in the order they were given.
  std::stable_sort(points.begin(), points.end(),
                   [](const PlotPoint &l, const PlotPoint &r) { return l.testDate < r.testDate; });
  // The oldest tests are dropped: 250 dated tests keep the last 200.
  if (points.size() > size_t(kMaxPlotPoints)) points.erase(points.begin(), points.end() - kMaxPlotPoints);
  for (const PlotPoint &point : points) {
    // floor keeps only the whole day of the day number.
    plot.x.push_back(int(std::floor(DateToDayNumber(point.testDate))));
    plot.y.push_back(point.measuredValue);
    plot.limits.push_back(point.limits);
  }
}

} // namespace quenda::trending
