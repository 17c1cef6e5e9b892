#pragma once
#include "trending/plot_command_writer.h"
#include "trending/trend_plot.h"
#include <QDate>
#include <QStringList>

namespace quenda::trending {

// What a page prints besides the plot's own data.
struct PageContext {
  PlotOptions options;
  QDate reportDate;
  QString stationName; // plant and unit
};

// The commands of one plot page (header, axes, points, fitted line, limit steps, prediction);
// empty for a plot with fewer than two points. The plot under construction is left as the
// page drew it (ranges, fit, predictions).
QStringList BuildPlotCommands(TrendPlot &plot, const PlotInfo &info, std::vector<PlotPoint> points,
                              const PageContext &context);

// The page text stored for a plot: the command lines joined with line breaks.
QString PlotPageText(const QStringList &commands);

// The axis part of a page: titles, ticks with their values, grid lines and the frame, for
// a plot whose ranges are scaled.
void DrawAxes(PlotCommandWriter &out, const TrendPlot &plot, bool xAxis, bool yAxis, bool grid,
              const QString &yTitle, const QString &xTitle);

// Y tick value text: right-aligned, 4 decimals below 10, 3 below 100, else 2.
QString YTickText(double value);
// X tick value text: "##0.00".
QString XTickText(double value);
// Axis title ending for a decimal exponent: "/1000)", "*100)" or ")".
QString ExponentSuffix(int exponent);

} // namespace quenda::trending
