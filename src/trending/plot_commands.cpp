#include "trending/plot_commands.h"
#include "base/date_format.h"
#include "base/day_numbers.h"
#include "trending/least_squares.h"
#include "trending/plot_ranges.h"
#include "trending/predictions.h"
#include <cmath>
#include <functional>

namespace quenda::trending {

namespace {

// More ticks than any range gives; a bound against ranges too wide for doubles.
constexpr int kMaxTicks = 100;

// The plot rectangle in plotter units. It leaves room on the left for the y title beside tick
// values of four decimals, and above it a band clear of grid lines for the prediction
// sentence, under the header box.
constexpr double kPlotLeft = 1000, kPlotBottom = 600, kPlotRight = 10800, kPlotTop = 7350;
// Where the y title stands, in header units left of the plot rectangle.
constexpr double kYTitleX = -110, kYTitleY = 350;
// The sentence's baseline, in text lines above the plot's top edge.
constexpr char kSentenceOffset[] = "CP1,.4;";
// Counting up to the first tick one step at a time keeps the tick values exactly as they
// always were; beyond this many steps (absurd ranges) it jumps there at once.
constexpr double kMaxStepsToFirstTick = 1e5;

QString powerOfTen(int exponent) { return QStringLiteral("1") + QString(std::abs(exponent), u'0'); }

// A tick step of 1, 2 or 5 times a power of ten giving fewer than maxTicks ticks; 0 when
// the range has no usable size.
double tickStep(double range, double maxTicks) {
  if (!(range > 0) || !std::isfinite(range)) return 0;
  double t = 1;
  while (range / t < 6) t /= 10;
  for (int i = 0; i < 400; ++i, t *= 10) {
    if (range / t < maxTicks) return t;
    if (range / (2 * t) < maxTicks) return 2 * t;
    if (range / (5 * t) < maxTicks) return 5 * t;
  }
  return 0;
}

double firstTick(double lo, double step) {
  double g = 0;
  if (std::abs(lo) / step > kMaxStepsToFirstTick) g = std::trunc(lo / step) * step;
  // The step counts are bounded for ranges so far from zero that adding a step is lost.
  if (lo > 0) {
    for (int i = 0; i <= kMaxStepsToFirstTick && g < lo; ++i) g += step;
  } else {
    for (int i = 0; i <= kMaxStepsToFirstTick && g > lo; ++i) g -= step;
    g += step;
  }
  return g;
}

// Calls tick(g) for every tick from the first one above lo up to hi.
void forEachTick(double lo, double hi, double maxTicks, const std::function<void(double)> &tick) {
  const double step = tickStep(hi - lo, maxTicks);
  if (step == 0) return;
  double g = firstTick(lo, step);
  for (int i = 0; i < kMaxTicks && g < hi; ++i) {
    tick(g);
    const double next = g + step;
    if (next == g) break;
    g = next;
  }
}

QString dateLabel(int dayNumber) {
  const QDate date = DayNumberToDate(dayNumber);
  return QStringLiteral("CP.25,-.25;") +
         PlotCommandWriter::labelCommand(QStringLiteral("-%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year()));
}

void writeHeader(PlotCommandWriter &out, const PlotInfo &info, const PageContext &context) {
  out.SP(1);
  out.SC(0, 1400, 0, 1000);
  out.PA(0, 890);
  out.EA(1400, 1000);
  const auto labelAt = [&](double x, double y, const QString &text) {
    out.PA(x, y);
    out.label(text);
  };
  labelAt(25, 965, QStringLiteral("DATE: ") + FormatShortDate(context.reportDate));
  labelAt(405, 965, QStringLiteral("STATION: ") + context.stationName);
  labelAt(25, 935, (info.kind == RecordKind::Pump ? QStringLiteral("PUMP : ") : QStringLiteral("VALVE: ")) +
                       info.component);
  labelAt(405, 935, QStringLiteral("DESC: ") + info.description);
  labelAt(25, 905, QStringLiteral("EXAM: ") + info.exam);
  labelAt(405, 905, QStringLiteral("SURV: ") + info.surveillance);
}

void writePoints(PlotCommandWriter &out, const TrendPlot &plot, const PlotOptions &options) {
  const int n = plot.count();
  for (int j = 0; j < n; ++j) {
    const double X = plot.x[j] * plot.xs, Y = plot.y[j] * plot.ys;
    out.text(QStringLiteral("SM*;"));
    if (j > 0 && options.connect) {
      out.PD(X, Y);
      out.text(QStringLiteral("PU;"));
    } else {
      out.PA(X, Y);
    }
    // Tests a day apart would print their dates on top of each other.
    if (j == n - 1 || plot.x[j + 1] - plot.x[j] >= 2) out.text(dateLabel(plot.firstDay + plot.x[j]));
    if (options.connect) {
      out.text(QStringLiteral("SM;"));
      out.PU(X, Y);
    }
  }
}

void writeLimitSteps(PlotCommandWriter &out, const TrendPlot &plot, const PlotOptions &options) {
  static constexpr PerLimit<const char16_t *> kEndLabels{u"URA", u"UAL", u"LAL", u"LRA"};
  const int n = plot.count();
  for (LimitKind limit : kLimitKinds) {
    if (!LimitShown(plot, limit, options)) continue;
    const auto L = [&](int i) { return plot.limits[i][limit] * plot.ys; };
    out.PA(plot.xmin, L(0));
    // A test's limit holds until halfway to the next test.
    for (int k = 0; k + 1 < n; ++k) {
      const double M = (plot.x[k] + (plot.x[k + 1] - plot.x[k]) / 2.0) * plot.xs;
      out.PD(M, L(k));
      out.PD(M, L(k + 1));
    }
    out.PD(plot.xmax, L(n - 1));
    out.text(QStringLiteral("PU;"));
    out.text(QStringLiteral("CP.5,0;") + PlotCommandWriter::labelCommand(QString::fromUtf16(kEndLabels[limit])));
    out.text(QStringLiteral("CP0,0;"));
  }
}

} // namespace

QString ExponentSuffix(int exponent) {
  if (exponent > 0) return u'/' + powerOfTen(exponent) + u')';
  if (exponent < 0) return u'*' + powerOfTen(exponent) + u')';
  return QStringLiteral(")");
}

QString XTickText(double value) { return PlotCommandWriter::fixed(value, 2); }

QString YTickText(double value) {
  const double size = std::abs(value);
  const int decimals = size < 10 ? 4 : size < 100 ? 3 : 2;
  const int width = decimals == 2 ? 6 : 8;
  return PlotCommandWriter::fixed(value, decimals).rightJustified(width, u' ');
}

void DrawAxes(PlotCommandWriter &out, const TrendPlot &plot, bool xAxis, bool yAxis, bool grid,
              const QString &yTitle, const QString &xTitle) {
  if (yAxis) {
    out.PU(kYTitleX, kYTitleY);
    out.text(QStringLiteral("DI0,1;") + PlotCommandWriter::labelCommand(yTitle + ExponentSuffix(plot.ey)) +
             QStringLiteral("DI;"));
  }
  out.SC(plot.xmin, plot.xmax, plot.ymin, plot.ymax);
  if (xAxis) {
    const double s = std::pow(10.0, plot.ex) * plot.xs;
    out.text(QStringLiteral("LT1,1.5;"));
    forEachTick(plot.xmin, plot.xmax, 16, [&](double g) {
      out.text(QStringLiteral("TL0,1.25;"));
      out.PA(g, plot.ymax);
      out.text(QStringLiteral("XT;"));
      grid ? out.PD(g, plot.ymin) : out.PU(g, plot.ymin);
      out.text(QStringLiteral("PU;"));
      out.text(QStringLiteral("TL1.25,0;"));
      out.text(QStringLiteral("XT;CP-2.5,-1;") + PlotCommandWriter::labelCommand(XTickText(g / s)));
    });
    out.text(QStringLiteral("LT;"));
    const QString title = xTitle + ExponentSuffix(plot.ex);
    out.PU((plot.xmin + plot.xmax) / 2, plot.ymin);
    out.text(QStringLiteral("CP-%1,-2;").arg(title.size() / 2) + PlotCommandWriter::labelCommand(title));
  }
  if (yAxis) {
    const double s = std::pow(10.0, plot.ey) * plot.ys;
    out.text(QStringLiteral("LT1,1.5;"));
    forEachTick(plot.ymin, plot.ymax, 20, [&](double g) {
      out.text(QStringLiteral("TL0,1.25;"));
      out.PA(plot.xmax, g);
      out.text(QStringLiteral("YT;"));
      grid ? out.PD(plot.xmin, g) : out.PU(plot.xmin, g);
      out.text(QStringLiteral("PU;"));
      out.text(QStringLiteral("TL1.25,0;"));
      // The value ends one character before the axis, however many characters it has.
      const QString value = YTickText(g / s);
      out.text(QStringLiteral("YT;CP-%1,-.25;").arg(value.size() + 1) + PlotCommandWriter::labelCommand(value));
    });
    out.text(QStringLiteral("LT;"));
  }
  out.text(QStringLiteral("CP0,0;"));
  out.PA(plot.xmax, plot.ymax);
  out.EA(plot.xmin, plot.ymin);
}

QStringList BuildPlotCommands(TrendPlot &plot, const PlotInfo &info, std::vector<PlotPoint> points,
                              const PageContext &context) {
  const PlotOptions &options = context.options;
  FillPlot(plot, info, std::move(points));
  if (plot.count() < 2) return {};
  ComputeRanges(plot, options);
  FitLeastSquares(plot);
  PredictLimits(plot, options);
  const QString sentence = PredictionSentence(plot);

  PlotCommandWriter out;
  writeHeader(out, info, context);
  out.text(QStringLiteral("PU;"));
  out.IP(kPlotLeft, kPlotBottom, kPlotRight, kPlotTop);
  ScaleAxes(plot);
  DrawAxes(out, plot, true, true, options.grid, info.yAxisTitle, QStringLiteral("TIME (days"));

  out.SP(2);
  out.DI(1, 3);
  writePoints(out, plot, options);
  out.text(QStringLiteral("PU;"));
  out.text(QStringLiteral("SM;"));
  out.DI(1, 0);

  // A failed fit (tests all on one day) has no line to draw.
  if (options.linearRegression && plot.fitStatus == FitOk) {
    out.LT(2);
    out.PA(plot.xmin, (plot.a + plot.b * plot.xmin / plot.xs) * plot.ys);
    out.PD(plot.xmax, (plot.a + plot.b * plot.xmax / plot.xs) * plot.ys);
    out.text(QStringLiteral("PU;"));
  }
  out.text(QStringLiteral("LT;"));
  out.SP(3);
  writeLimitSteps(out, plot, options);

  out.SP(1);
  out.PA(plot.xmin, plot.ymax);
  out.text(QString::fromLatin1(kSentenceOffset));
  if (!sentence.isEmpty()) out.label(sentence);
  out.text(QStringLiteral("CP0,0;"));
  out.text(QStringLiteral("LT;"));
  out.SP(0);
  out.text(QStringLiteral("PG;"));
  return out.lines();
}

QString PlotPageText(const QStringList &commands) { return commands.join(u'\n'); }

} // namespace quenda::trending
