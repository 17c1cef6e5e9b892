/*
 * Tests BuildPlotCommands, which turns a PlotInfo, dated test points and a page context into the
 * command lines of one plotter page. The small plot is compared line by line with a stored
 * fixture. Other tests count single commands to check what the options change, where date labels
 * go, how many points are kept, and what happens when all tests fall on one day. A seeded random
 * run checks that odd data still gives finite text that the THP7550 renderer can draw. A recording
 * paint device checks where the axis values, the rotated title and the prediction sentence land on
 * the drawn page.
 */
#include "base/date_format.h"
#include "plotter/page_renderer.h"
#include "plotter/recording_paint_device.h"
#include "trending/plot_commands.h"
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <random>

using namespace quenda;
using namespace quenda::trending;

namespace {

// The default flags, in the order upper required-action, upper alert, lower alert, lower
// required-action, turn on only the two upper limits. The y title has no closing parenthesis,
// because the exponent suffix added to it supplies the ")".
PlotInfo pumpInfo(LimitFlags flags = {true, true, false, false}) {
  PlotInfo info;
  info.kind = RecordKind::Pump;
  info.component = "P-101";
  info.description = "Charging pump";
  info.exam = "Flow";
  info.surveillance = "ST-7";
  info.yAxisTitle = "FLOW (gpm";
  info.limitFlags = flags;
  return info;
}

PageContext context(PlotOptions options = {}) { return {options, QDate(2004, 3, 10), "Plant 1 Unit 2"}; }

// Each call uses a new TrendPlot, so nothing filled in by an earlier page carries into this one.
QStringList build(const std::vector<PlotPoint> &points, const PlotOptions &options = {},
                  const PlotInfo &info = pumpInfo()) {
  TrendPlot plot;
  return BuildPlotCommands(plot, info, points, context(options));
}

// Three tests, the first two a day apart; the upper required-action limit drops at the last.
const std::vector<PlotPoint> kSmallPlot{
    {QDate(2004, 3, 1), 10, {20, 16, 0, 0}},
    {QDate(2004, 3, 2), 12, {20, 16, 0, 0}},
    {QDate(2004, 3, 5), 11, {18, 15, 0, 0}},
};

QStringList fixture(const QString &name) {
  // QUENDA_TEST_SOURCE_DIR is a compile-time string macro joined to the literal. Empty lines are
  // dropped, so a trailing newline in the fixture adds no command.
  QFile file(QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/trending/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  // "@" stands for the label terminator, which an editor does not show.
  return QString::fromUtf8(file.readAll()).replace(u'@', QChar(3)).split(u'\n', Qt::SkipEmptyParts);
}

// Counts only lines that match exactly, so a command with other coordinates does not count.
int countLines(const QStringList &commands, const QString &line) { return int(commands.count(line)); }

} // namespace

TEST(PlotCommands, SmallPlotPage) {
  // The fixture's date labels depend on this format, so it is set before the page is built.
  quenda::ApplyDateFormat("mm/dd/yyyy");
  const QStringList expected = fixture("small_plot_page.txt");
  const QStringList actual = build(kSmallPlot);
  // Comparing line by line stops at the first line that differs and reports its number. Comparing
  // the whole lists would only show that they differ. The size is checked afterwards.
  for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
    ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(actual.size(), expected.size());
  // The page text joins the commands with "\n" and adds no newline at the end, which matches the
  // joined fixture.
  EXPECT_EQ(PlotPageText(actual), expected.join(u'\n'));
}

TEST(PlotCommands, OptionsShapeThePage) {
  PlotOptions plain;
  plain.connect = false;
  plain.grid = false;
  plain.linearRegression = false;
  const QStringList page = build(kSmallPlot, plain);
  // Points marked only: no joining lines and no symbol switched off after each point.
  EXPECT_EQ(countLines(page, "SM*;"), 3);
  // The absolute moves reach each point scaled by ten. For example, day 4 becomes x 40 and value
  // 11 becomes y 110.
  EXPECT_EQ(countLines(page, "PA0.0000000,100.0000000;") + countLines(page, "PA10.0000000,120.0000000;") +
                countLines(page, "PA40.0000000,110.0000000;"),
            3);
  // Without connect, no pen-down stroke reaches the second point.
  EXPECT_FALSE(page.contains("PD10.0000000,120.0000000;"));
  EXPECT_EQ(countLines(page, "SM;"), 1);
  // Grid strokes become pen-up moves.
  EXPECT_TRUE(page.contains("PU0.0000000,75.0000000;"));
  EXPECT_FALSE(page.contains("PD0.0000000,75.0000000;"));
  EXPECT_TRUE(page.contains("PU-2.0000000,80.0000000;"));
  // No line, no prediction.
  EXPECT_FALSE(page.contains("LT2;"));
  EXPECT_FALSE(page.join("").contains("Predict"));

  const QStringList noLimits = build(kSmallPlot, {}, pumpInfo({false, false, false, false}));
  // With no limit flags, pen 3 is selected exactly once, and the "CP.5,0;" step is not written at
  // all.
  EXPECT_EQ(countLines(noLimits, "SP3;"), 1);
  EXPECT_FALSE(noLimits.join("").contains("CP.5,0;"));

  PlotInfo valve = pumpInfo();
  valve.kind = RecordKind::Valve;
  // A valve record changes the label word. Each label ends with the QChar(3) terminator.
  EXPECT_TRUE(build(kSmallPlot, {}, valve).contains(QStringLiteral("LBVALVE: P-101") + QChar(3)));
}

TEST(PlotCommands, DateLabelsOnlyWhereTheNextTestIsTwoOrMoreDaysLater) {
  const auto dateLabels = [](const QStringList &page) {
    // Date labels are the lines with this 13-character prefix. mid(13) drops the prefix and
    // chopped(1) drops the label terminator.
    QStringList labels;
    for (const QString &line : page)
      if (line.startsWith("CP.25,-.25;LB")) labels << line.mid(13).chopped(1);
    return labels;
  };
  std::vector<PlotPoint> consecutive;
  for (int day : {0, 1, 2}) consecutive.push_back({QDate(2004, 3, 5).addDays(day), 10.0 + day, {}});
  // Days 5, 6 and 7: each of the first two tests has a test one day later, so only the last test
  // gets a label.
  EXPECT_EQ(dateLabels(build(consecutive)), QStringList{"-3/7/2004"});
  std::vector<PlotPoint> apart;
  for (int day : {0, 2, 30}) apart.push_back({QDate(2004, 12, 30).addDays(day), 10.0 + day, {}});
  // Gaps of 2 and 28 days label all three tests, and the labels follow across the change of year.
  EXPECT_EQ(dateLabels(build(apart)), (QStringList{"-12/30/2004", "-1/1/2005", "-1/29/2005"}));
}

TEST(PlotCommands, FewPointsManyPointsAndOneDay) {
  // An empty list and a single point both give an empty page rather than a plot.
  EXPECT_TRUE(build({}).isEmpty());
  EXPECT_TRUE(build({kSmallPlot[0]}).isEmpty());

  // More than a plot holds: the most recent tests are kept.
  std::vector<PlotPoint> many;
  // 999 weekly tests, so more than kMaxPlotPoints are offered.
  for (int i = 0; i < 999; ++i) many.push_back({QDate(2000, 1, 1).addDays(7 * i), 100.0 + i % 13, {120, 115, 90, 80}});
  TrendPlot plot;
  BuildPlotCommands(plot, pumpInfo(), many, context());
  EXPECT_EQ(plot.count(), kMaxPlotPoints);
  // firstDay plus the last x offset is the last test's day counted from the code's epoch, which
  // shows that the newest tests were kept.
  EXPECT_EQ(plot.firstDay + plot.x.back(), int(QDate(1899, 12, 30).daysTo(many.back().testDate)));
  // x counts days from the first kept test, so with weekly tests the last offset is 7 times
  // (kMaxPlotPoints - 1).
  EXPECT_EQ(plot.x.back(), 7 * (kMaxPlotPoints - 1));

  // Tests all on one day: the day axis spans that day, there is no line and no prediction.
  std::vector<PlotPoint> oneDay{{QDate(2004, 3, 5), 10, {20, 16, 0, 0}}, {QDate(2004, 3, 5), 13, {20, 16, 0, 0}}};
  const QStringList page = build(oneDay);
  // The page is built again into plot so its fitStatus can be read. With equal x values the fit is
  // singular.
  BuildPlotCommands(plot, pumpInfo(), oneDay, context());
  EXPECT_EQ(plot.fitStatus, FitSingular);
  EXPECT_FALSE(page.contains("LT2;"));
  EXPECT_FALSE(page.join("").contains("Predict"));
  // The scale command spans x from -1 to 12 around the single day. Values 10 and 13 with limits 20
  // and 16 give the same y span, 75 to 232, as data from 10 to 20.
  EXPECT_TRUE(page.contains("SC-1.0000000,12.0000000,75.0000000,232.0000000;"));
  EXPECT_EQ(page.last(), "PG;");
}

// Odd data still gives a finite page that the renderer draws.
TEST(PlotCommands, OddDataGivesFinitePages) {
  // A fixed seed makes every run draw the same random plots.
  std::mt19937 random(15);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::uniform_int_distribution<int> gap(0, 400);
  std::vector<std::vector<PlotPoint>> plots;
  // Negative values with negative limits, huge limits around a tiny value, all zeros, and a span
  // of more than two thousand years with a huge value.
  plots.push_back({{QDate(2004, 1, 1), -5, {-1, -2, -8, -9}}, {QDate(2004, 1, 9), -7, {-1, -2, -8, -9}}});
  plots.push_back({{QDate(2004, 1, 1), 0.0001, {1e9, 1e8, -1e8, -1e9}}, {QDate(2004, 1, 2), 0, {1e9, 1e8, -1e8, -1e9}}});
  plots.push_back({{QDate(2004, 1, 1), 0, {}}, {QDate(2004, 1, 2), 0, {}}});
  plots.push_back({{QDate(1600, 1, 1), 5, {}}, {QDate(3999, 12, 31), 5e13, {}}});
  for (int p = 0; p < 20; ++p) {
    std::vector<PlotPoint> points;
    QDate date(2001, 1, 1);
    // From 2 up to 192 points per plot. Gaps of 0 to 400 days include several tests on the same
    // day.
    for (int i = 0; i < 2 + p * 10; ++i) {
      date = date.addDays(gap(random));
      points.push_back({date, value(random) / (p + 1), {value(random), value(random), value(random), value(random)}});
    }
    plots.push_back(points);
  }
  QImage image(550, 425, QImage::Format_RGB32);
  QPainter painter(&image);
  quenda::plotter::THP7550 renderer;
  for (const auto &points : plots) {
    const QString text = PlotPageText(build(points, {}, pumpInfo({true, true, true, true})));
    // A non-finite number would print as "nan" or "inf" in the command text, so neither may
    // appear.
    EXPECT_FALSE(text.contains("nan") || text.contains("inf")) << text.left(200).toStdString();
    EXPECT_TRUE(text.endsWith("PG;"));
    // The renderer must draw every page, including the extreme ones.
    renderer.DrawPage(text.toUtf8(), painter, image.rect());
  }
}

// On a page drawn as large as on paper and on one drawn small on screen, the y values end
// before the axis and clear the y title, and the prediction sentence stands in the band
// between the header box and the plot, where no grid line runs.
TEST(PlotCommands, LabelsClearTheAxisAndTheSentenceHasABandOfItsOwn) {
  // Small values and limits make the y axis scale with an exponent, so the tick texts get long.
  const std::vector<PlotPoint> small{{QDate(2004, 3, 1), 0.12, {0.774, 0.3225, 0, 0}},
                                     {QDate(2004, 6, 1), 0.2, {0.774, 0.3225, 0, 0}},
                                     {QDate(2004, 9, 1), 0.31, {0.774, 0.3225, 0, 0}}};
  TrendPlot plot;
  const QByteArray page = PlotPageText(BuildPlotCommands(plot, pumpInfo(), small, context())).toUtf8();
  // One size is as large as on paper and one is small as on screen.
  for (const QSize size : {QSize(1100, 850), QSize(430, 330)}) {
    SCOPED_TRACE(size.width());
    RecordingPaintDevice device(size);
    quenda::plotter::THP7550 renderer;
    {
      QPainter painter(&device);
      renderer.DrawPage(page, painter, QRect(QPoint(0, 0), size));
    }
    // The renderer ends in the plot's own units.
    const QPointF plotTopLeft = renderer.toDevice(renderer.toPlotter({plot.xmin, plot.ymax}));
    const double headerBottom = renderer.toDevice({0, 20 + 890 * (8616 - 20) / 1000.0}).y();
    const RecordedText *title = nullptr, *sentence = nullptr;
    int values = 0;
    for (const RecordedText &t : device.recording.texts) {
      const QFontMetricsF metrics(t.font, &device);
      // The y title is the one text drawn at 90 degrees.
      if (t.angle == 90) title = &t;
      if (t.text.startsWith("Predict")) sentence = &t;
      // Only horizontal texts whose trimmed form has a sign, digits and four decimals count as y
      // values. YTickText pads them with leading spaces.
      if (t.angle != 0 || !t.text.trimmed().contains(QRegularExpression("^-?\\d+\\.\\d{4}$"))) continue;
      ++values;
      // The right end of each value must lie left of the plot's left edge.
      EXPECT_LT(t.at.x() + metrics.horizontalAdvance(t.text), plotTopLeft.x()) << t.text.toStdString();
      ASSERT_NE(title, nullptr);  // drawn before the values
      // The padding spaces are not visible, so the check starts from where the first visible
      // character begins.
      const double visibleLeft = t.at.x() + metrics.horizontalAdvance(t.text.left(t.text.size() - t.text.trimmed().size()));
      // The rotated title reaches right by its descent, and that edge must stay left of the
      // value's visible text.
      EXPECT_LT(title->at.x() + QFontMetricsF(title->font, &device).descent(), visibleLeft) << t.text.toStdString();
    }
    EXPECT_GE(values, 5);
    ASSERT_NE(sentence, nullptr);
    const QFontMetricsF metrics(sentence->font, &device);
    // Device y grows downward, so the sentence's bottom must lie above the plot's top and its top
    // must lie below the header's bottom.
    EXPECT_LT(sentence->at.y() + metrics.descent(), plotTopLeft.y());
    EXPECT_GT(sentence->at.y() - metrics.ascent(), headerBottom);
  }
}
