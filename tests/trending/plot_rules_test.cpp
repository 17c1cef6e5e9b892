/*
 * Tests the numeric rules behind a trend page. The analyse helper runs FillPlot, ComputeRanges,
 * FitLeastSquares and PredictLimits on one TrendPlot, each step reading what the earlier ones
 * stored in it. The tests cover which limits get a prediction and how its day count is written,
 * which values and limits set the y range, and how the x offsets are counted. They also check the
 * statuses and coefficients of the fit on the unit interval, the axis scaling with its exponent
 * suffix, and the fixed formats of tick and coordinate texts.
 */
#include "trending/least_squares.h"
#include "trending/plot_commands.h"
#include "trending/plot_ranges.h"
#include "trending/predictions.h"
#include <gtest/gtest.h>

using namespace quenda;
using namespace quenda::trending;

namespace {

// A plot of (day, value) tests, all with the same limits, run through ranges, fit and
// predictions as a page would.
TrendPlot analyse(const std::vector<std::pair<int, double>> &tests, LimitFlags flags, const PlotOptions &options,
                  PerLimit<double> limits = {20, 15, 5, 2}) {
  PlotInfo info;
  info.limitFlags = flags;
  std::vector<PlotPoint> points;
  // Days count from one base date, and every point carries the same four limits.
  for (const auto &[day, value] : tests) points.push_back({QDate(2004, 3, 1).addDays(day), value, limits});
  TrendPlot plot;
  FillPlot(plot, info, points);
  ComputeRanges(plot, options);
  FitLeastSquares(plot);
  // The predictions come last because they work from the line the fit stored, in a and b.
  PredictLimits(plot, options);
  return plot;
}

constexpr LimitFlags kAll{true, true, true, true};

} // namespace

// A prediction is made for each limit on the side the line heads to that the exam has (and
// the options plot), never for a limit the exam does not have.
TEST(TrendPlotRules, PredictionsFollowTheSlopeAndEachLimitsFlag) {
  PlotOptions noLine;
  noLine.linearRegression = false;
  PlotOptions noUpperRequired;
  noUpperRequired.plotLimits[LimitKind::UR] = false;
  struct Case {
    const char *name;
    std::vector<std::pair<int, double>> tests;
    LimitFlags flags;
    PlotOptions options;
    QString sentence;
  };
  // Rising 10 to 12 over 10 days gives a = 10 and b = 0.2 per day. The upper required-action limit
  // 20 is reached at day 50, which is 40 days after the last test, and the alert limit 15 at day
  // 25, which is 15 days after. Falling at -0.2 reaches the lower alert 5 at day 25 and the lower
  // required-action 2 at day 40, giving 15 and 30 days.
  const Case cases[] = {
      {"rising, upper limits", {{0, 10}, {10, 12}}, kAll, {},
       "Predict REQUIRED ACTION 40 days, and ALERT 15 days after latest test shown."},
      {"falling, lower limits", {{0, 10}, {10, 8}}, kAll, {},
       "Predict REQUIRED ACTION 30 days, and ALERT 15 days after latest test shown."},
      {"rising, no upper required-action limit", {{0, 10}, {10, 12}}, {false, true, true, true}, {},
       "Predict ALERT 15 days after latest test shown."},
      {"rising, no upper alert limit", {{0, 10}, {10, 12}}, {true, false, true, true}, {},
       "Predict REQUIRED ACTION 40 days after latest test shown."},
      {"rising, upper required-action limit not plotted", {{0, 10}, {10, 12}}, kAll, noUpperRequired,
       "Predict ALERT 15 days after latest test shown."},
      {"falling, no lower required-action limit", {{0, 10}, {10, 8}}, {true, true, true, false}, {},
       "Predict ALERT 15 days after latest test shown."},
      {"falling, no lower alert limit", {{0, 10}, {10, 8}}, {true, true, false, true}, {},
       "Predict REQUIRED ACTION 30 days after latest test shown."},
      {"rising, only lower limits", {{0, 10}, {10, 12}}, {false, false, true, true}, {}, ""},
      {"falling, only upper limits", {{0, 10}, {10, 8}}, {true, true, false, false}, {}, ""},
      {"slope 0", {{0, 10}, {10, 10}}, kAll, {}, ""},
      {"no line option", {{0, 10}, {10, 12}}, kAll, noLine, ""},
  };
  for (const Case &c : cases) {
    const TrendPlot plot = analyse(c.tests, c.flags, c.options);
    EXPECT_EQ(PredictionSentence(plot), c.sentence) << c.name;
    // The fit status is FitOk even with noLine, where the sentence is empty.
    EXPECT_EQ(plot.fitStatus, FitOk) << c.name; // the fit is made whatever the options say
  }
  const TrendPlot rising = analyse({{0, 10}, {10, 12}}, kAll, noLine);
  // a is the line's value at the first test's day and b is its change per day.
  EXPECT_DOUBLE_EQ(rising.a, 10);
  EXPECT_DOUBLE_EQ(rising.b, 0.2);
}

TEST(TrendPlotRules, PredictionText) {
  // Day counts of 9999.5 and above print as ">9999". Other counts are cut toward zero, so -0.3
  // prints as "0" with no sign, and large negative counts are not capped.
  const std::pair<double, QString> cases[] = {{12000, ">9999"}, {9999.5, ">9999"}, {9999, "9999"}, {-3.7, "-3"},
                                              {15.9, "15"},     {-0.3, "0"},       {-20000, "-20000"}};
  for (const auto &[days, text] : cases) EXPECT_EQ(PredictionText(days), text) << days;
  TrendPlot plot;
  plot.alert = {true, 12000};
  EXPECT_EQ(PredictionSentence(plot), "Predict ALERT >9999 days after latest test shown.");
  // The plot is reset so the alert set above does not appear in the second sentence.
  plot = {};
  plot.requiredAction = {true, -3.7};
  EXPECT_EQ(PredictionSentence(plot), "Predict REQUIRED ACTION -3 days after latest test shown.");
}

TEST(TrendPlotRules, RangesOverValuesAndShownLimitsOnly) {
  PlotOptions options;
  options.plotLimits[LimitKind::LR] = false;
  // Limits are UR 40, UA 90, LA 5 and LR -50. UA is left out by the flag and LR by the option, so
  // the range runs from LA to UR and covers the values 10 to 12.
  const TrendPlot plot = analyse({{3, 10}, {5, 12}, {13, 11}}, {true, false, true, true}, options, {40, 90, 5, -50});
  EXPECT_EQ(plot.ymin, 5);  // LA; LR is not plotted
  EXPECT_EQ(plot.ymax, 40); // UR; the exam has no UA
  // x is days after the first test: days 3, 5 and 13 become 0, 2 and 10. xmax is one more than the
  // last offset.
  EXPECT_EQ(plot.x, (std::vector<int>{0, 2, 10}));
  EXPECT_DOUBLE_EQ(plot.xmax, 11);

  // Flat data and limits: a range of one.
  const TrendPlot flat = analyse({{0, 7}, {4, 7}}, kAll, {}, {7, 7, 7, 7});
  EXPECT_EQ(flat.ymin, 7);
  // When values and limits are all equal, ymax is raised to ymin + 1.
  EXPECT_EQ(flat.ymax, 8);
}

TEST(TrendPlotRules, FitStatusesAndCoefficients) {
  struct Case {
    std::vector<double> x, y;
    int terms;
    int status;
  };
  const Case cases[] = {
      {{1}, {2}, 2, FitTooFewPoints},       {{1, 2, 3}, {1, 2, 3}, 0, FitNoTerms},
      {{1, 2}, {1, 2}, 3, FitFewerPointsThanTerms}, {{5, 5, 5}, {1, 2, 3}, 2, FitSingular},
      {{0, 1, 2, 3}, {1, 3, 2, 4}, 2, FitOk},
  };
  for (const Case &c : cases) {
    const UnitIntervalFit fit = FitOnUnitInterval(c.x, c.y, c.terms);
    EXPECT_EQ(fit.status, c.status) << c.x.size() << " points, " << c.terms << " terms";
    if (fit.status != FitOk) {
      // A failed fit leaves every coefficient at zero, so callers cannot use a partial result.
      for (double coefficient : fit.coefficients) EXPECT_EQ(coefficient, 0);
    }
  }
  // Least squares through (0,1) (1,3) (2,2) (3,4): y = 1.3 + 0.8 x, so at t = -1 and t = 1
  // (x = 0 and 3) the line is 1.3 and 3.7.
  const UnitIntervalFit line = FitOnUnitInterval({0, 1, 2, 3}, {1, 3, 2, 4}, 2);
  // The coefficients are in t, the x values mapped onto -1..1, so c0 - c1 is the line at t = -1
  // and c0 + c1 the line at t = 1.
  EXPECT_NEAR(line.coefficients[0] - line.coefficients[1], 1.3, 1e-12);
  EXPECT_NEAR(line.coefficients[0] + line.coefficients[1], 3.7, 1e-12);
  // Three points determine a parabola exactly: y = 1 + t^2 on t = -1, 0, 1.
  const UnitIntervalFit parabola = FitOnUnitInterval({10, 20, 30}, {2, 1, 2}, 3);
  ASSERT_EQ(parabola.status, FitOk);
  EXPECT_NEAR(parabola.coefficients[0], 1, 1e-12);
  EXPECT_NEAR(parabola.coefficients[1], 0, 1e-12);
  EXPECT_NEAR(parabola.coefficients[2], 1, 1e-12);
}

TEST(TrendPlotRules, ScalingAndAxisExponents) {
  struct Case {
    double ymin, ymax, xmax;
    double scaledYmin, scaledYmax, ys, scaledXmin, scaledXmax, xs;
    int ex, ey;
    QString yEnding;
  };
  const Case cases[] = {
      // 10..20 over 4 days: y and x scaled by ten, quarter and 3 % margins rounded outward.
      {10, 20, 4.4, 75, 232, 10, -2, 46, 10, 0, 0, ")"},
      {100000, 200000, 330, 75000, 231250, 1, -10, 341, 1, 1, 3, "/1000)"},
      {0.02, 0.05, 33, 125, 594, 10000, -1, 35, 1, 0, -2, "*100)"},
  };
  for (const Case &c : cases) {
    TrendPlot plot;
    plot.ymin = c.ymin;
    plot.ymax = c.ymax;
    plot.xmax = c.xmax;
    ScaleAxes(plot);
    EXPECT_DOUBLE_EQ(plot.ymin, c.scaledYmin) << c.ymin;
    EXPECT_DOUBLE_EQ(plot.ymax, c.scaledYmax) << c.ymin;
    EXPECT_DOUBLE_EQ(plot.ys, c.ys) << c.ymin;
    EXPECT_DOUBLE_EQ(plot.xmin, c.scaledXmin) << c.ymin;
    EXPECT_DOUBLE_EQ(plot.xmax, c.scaledXmax) << c.ymin;
    EXPECT_DOUBLE_EQ(plot.xs, c.xs) << c.ymin;
    EXPECT_EQ(plot.ex, c.ex) << c.ymin;
    EXPECT_EQ(plot.ey, c.ey) << c.ymin;
    EXPECT_EQ(ExponentSuffix(plot.ey), c.yEnding) << c.ymin;
  }
}

TEST(TrendPlotRules, TickTexts) {
  // Y tick texts keep four significant decimals in a padded field. Larger numbers take fewer
  // decimals, and a tiny negative prints as zero without a minus sign.
  const std::pair<double, QString> y[] = {{2.5, "  2.5000"}, {-12.5, " -12.500"}, {250, "250.00"},
                                          {-0.00001, "  0.0000"}, {1234.5, "1234.50"}};
  for (const auto &[value, text] : y) EXPECT_EQ(YTickText(value), text) << value;
  EXPECT_EQ(XTickText(30), "30.00");
  EXPECT_EQ(XTickText(-1.5), "-1.50");
  // Coordinates always have seven decimals, and a tiny negative loses its sign.
  EXPECT_EQ(PlotCommandWriter::coordinate(-0.00000001), "0.0000000");
  EXPECT_EQ(PlotCommandWriter::coordinate(-95), "-95.0000000");
}
