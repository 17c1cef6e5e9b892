/*
 * Tests THP7550, which parses plotter commands and draws them through a QPainter into a device
 * rectangle. Most tests draw onto a RecordingPaintDevice and compare recorded lines, texts and
 * shape counts with expected values. Coordinate checks call toPlotter and toDevice on the same
 * renderer after it has drawn, since the scaling set by IP and SC is read back from the renderer.
 * The remaining tests cover flood fill on a real image, a page source with an abort check, and
 * fuzzed input.
 */
#include "plotter/page_renderer.h"
#include "plotter/recording_paint_device.h"
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>
#include <random>

using quenda::plotter::THP7550;

namespace {

// Draws commands into the 1100 x 850 rectangle of a recording device.
Recording draw(THP7550 &renderer, const QByteArray &commands) {
  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    renderer.DrawPage(commands, painter, QRect(0, 0, 1100, 850));
  }
  return device.recording;
}

Recording draw(const QByteArray &commands) {
  THP7550 renderer;
  return draw(renderer, commands);
}

// Mean horizontal advance per character of the recorded font on a 96 dpi device; CP offsets are
// measured in multiples of it.
double averageWidth(const RecordedText &t) {
  RecordingPaintDevice device;
  const QFontMetrics metrics(t.font, &device);
  int width = 0;
  for (QChar c : t.text) width += metrics.horizontalAdvance(c);
  return double(width) / double(t.text.size());
}

int textHeight(const RecordedText &t) {
  RecordingPaintDevice device;
  return QFontMetrics(t.font, &device).height();
}

} // namespace

TEST(PageRenderer, FrameUnitsMapOntoPlotterAndDeviceUnits) {
  THP7550 renderer;
  const Recording r = draw(renderer, "IN;SC0,1400,0,1000;PA0,890;LBX\003");
  // The current point stays in frame units: 0,890 maps to plotter 20, 7670.44 and to device 2,94,
  // where the label starts.
  EXPECT_EQ(renderer.currentPoint(), QPointF(0, 890));
  const QPointF plotter = renderer.toPlotter(renderer.currentPoint());
  EXPECT_DOUBLE_EQ(plotter.x(), 20);
  EXPECT_NEAR(plotter.y(), 7670.44, 1e-9);
  EXPECT_EQ(renderer.toDevice(plotter), QPointF(2, 94));
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].at, QPointF(2, 94));
  EXPECT_EQ(r.texts[0].colour, QColor(Qt::black));
}

TEST(PageRenderer, LabelOffsetInCharactersAndLines) {
  // CP-2.5,-1 moves 2.5 average characters left and one line down, so the first label starts at 2
  // - round(2.5 * width), 94 + height.
  const Recording r = draw("IN;SC0,1400,0,1000;PA0,890;CP-2.5,-1;LB12.50\003LBY\003");
  ASSERT_EQ(r.texts.size(), 2u);
  const RecordedText &t = r.texts[0];
  EXPECT_EQ(t.text, "12.50");
  EXPECT_EQ(t.at, QPointF(2 - std::round(2.5 * averageWidth(t)), 94 + textHeight(t)));
  // The offset served one label only.
  EXPECT_EQ(r.texts[1].at, QPointF(2, 94));
}

// Text is 12 point, and a page drawn smaller than on paper (7 inches high) gets smaller text,
// so that it keeps the printed proportions.
TEST(PageRenderer, TextTakesNoMoreOfThePageThanOnPaper) {
  // 850 is the full page height and 330 a smaller one, each drawn 11/8 as wide.
  for (const int height : {850, 330}) {
    RecordingPaintDevice device;
    {
      QPainter painter(&device);
      THP7550().DrawPage("IN;PA100,100;LBX\003", painter, QRect(0, 0, height * 11 / 8, height));
    }
    ASSERT_EQ(device.recording.texts.size(), 1u);
    const int cell = textHeight(device.recording.texts[0]);
    // In integer arithmetic 96 / 72 * 12 is 12, 850 / 42 is 20 and 330 / 42 is 7, so the cell must
    // be 12 or 7, within 1.
    EXPECT_LE(cell, std::min(96 / 72 * 12, height / 42) + 1) << height;
    EXPECT_GE(cell, std::min(96 / 72 * 12, height / 42) - 1) << height;
  }
}

TEST(PageRenderer, DirectionTurnsLabelsAndOffsets) {
  // DI0,1 turns text to 90 degrees; a bare DI turns it back to 0, and FLAT starts where the first
  // UP did.
  const Recording r = draw("IN;PA1000,1000;DI0,1;LBUP\003DI0,1;CP2,0;LBUP\003DI;LBFLAT\003");
  ASSERT_EQ(r.texts.size(), 3u);
  EXPECT_DOUBLE_EQ(r.texts[0].angle, 90); // vertical, read bottom to top
  // Two characters along the turned baseline: upward on the device.
  const QPointF start = r.texts[0].at;
  // CP2,0 moves along the turned baseline: up the device by round(2 * width), with x unchanged.
  EXPECT_EQ(r.texts[1].at, QPointF(start.x(), start.y() - std::round(2 * averageWidth(r.texts[1]))));
  EXPECT_DOUBLE_EQ(r.texts[2].angle, 0);
  EXPECT_EQ(r.texts[2].at, start);
}

TEST(PageRenderer, SymbolsAreCentredAndDrawNoLines) {
  THP7550 renderer;
  // While SM* is set, each PA marks a * instead of drawing, so three points give three texts and
  // no lines; after SM; the fourth PA marks nothing.
  const Recording r = draw(renderer, "IN;SP1;SM*;PA1000,1000;PA2000,2000;PA3000,1000;SM;PA4000,4000;");
  EXPECT_TRUE(r.lines.empty());
  ASSERT_EQ(r.texts.size(), 3u);
  RecordingPaintDevice device;
  const QFontMetrics metrics(r.texts[0].font, &device);
  const QPointF at = renderer.toDevice(QPointF(2000, 2000));
  EXPECT_EQ(r.texts[1].text, "*");
  // Centred: x less half the advance of *, y plus half the line height rounded.
  EXPECT_EQ(r.texts[1].at, QPointF(at.x() - metrics.horizontalAdvance(u'*') / 2,
                                   at.y() + std::round(metrics.height() / 2.0)));
  EXPECT_DOUBLE_EQ(r.texts[1].angle, 0);
}

TEST(PageRenderer, LinesFollowPenAndLineType) {
  struct Case {
    QByteArray commands;
    int lines;
    Qt::PenStyle style;
    QColor colour;
  };
  // Pen 1 is black, 2 is green, 3 is red; LT2 dashes, while LT1,1.5 and a bare LT draw solid; LT6
  // and pen 0 draw no line.
  const Case cases[] = {
      {"SP1;PA0,0;PD100,100,200,0;", 1, Qt::SolidLine, Qt::black}, // only the first pair counts
      {"SP3;LT2;PA0,0;PD100,100;", 1, Qt::DashLine, Qt::red},
      {"SP2;LT1,1.5;PA0,0;PD100,100;", 1, Qt::SolidLine, QColor(0, 128, 0)},
      {"SP2;LT2;LT;PA0,0;PD100,100;", 1, Qt::SolidLine, QColor(0, 128, 0)},
      {"SP1;LT6;PA0,0;PD100,100;", 0, Qt::NoPen, {}},
      {"SP0;PA0,0;PD100,100;LBstill written\003", 0, Qt::NoPen, {}},
      {"SP1;SP16;PA0,0;PD100,100;", 1, Qt::SolidLine, Qt::black}, // pen 16 is refused
      {"SP1;PA0,0;PU100,100;PR10,10;PD10,10;", 1, Qt::SolidLine, Qt::black},
  };
  for (const Case &c : cases) {
    const Recording r = draw("IN;" + c.commands);
    ASSERT_EQ(int(r.lines.size()), c.lines) << c.commands.constData();
    if (c.lines) {
      EXPECT_EQ(r.lines[0].pen.style(), c.style) << c.commands.constData();
      EXPECT_EQ(r.lines[0].pen.color(), c.colour) << c.commands.constData();
    }
  }
  // Labels do not depend on the pen.
  EXPECT_EQ(draw("IN;SP0;PA0,0;PD100,100;LBstill written\003").texts.size(), 1u);
}

TEST(PageRenderer, RelativeMovesAddToTheCurrentPoint) {
  THP7550 renderer;
  // PR50,0 moves 100,100 to 150,100, and the PD that follows is relative too, drawing to 150,150;
  // PA10,10 then sets the point absolutely.
  const Recording r = draw(renderer, "IN;SP1;PA100,100;PR50,0;PD0,50;PU;PA10,10;");
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].line, QLineF(renderer.toDevice({150, 100}), renderer.toDevice({150, 150})));
  EXPECT_EQ(renderer.currentPoint(), QPointF(10, 10));
}

TEST(PageRenderer, TicksAreSolidFractionsOfTheAxisRange) {
  THP7550 renderer;
  // With y from 0 to 200, TL0,1.25 gives an XT tick of 2.5 units hanging from 200; TL1.25,0 gives
  // one rising from 0.
  const Recording r =
      draw(renderer, "IN;SP1;LT2;SC0,100,0,200;TL0,1.25;PA50,200;XT;TL1.25,0;PA40,0;XT;TL;PA0,100;YT;");
  ASSERT_EQ(r.lines.size(), 3u);
  const auto device = [&](double u, double v) { return renderer.toDevice(renderer.toPlotter({u, v})); };
  // Hanging down from the top edge, rising from the bottom edge, 1.25 % of the y range.
  EXPECT_EQ(r.lines[0].line, QLineF(device(50, 197.5), device(50, 200)));
  EXPECT_EQ(r.lines[1].line, QLineF(device(40, 0), device(40, 2.5)));
  // Default lengths: half a percent either side of the point.
  EXPECT_EQ(r.lines[2].line, QLineF(device(-0.5, 100), device(0.5, 100)));
  // Ticks are solid even though LT2 is still in force.
  for (const RecordedLine &line : r.lines) EXPECT_EQ(line.pen.style(), Qt::SolidLine);
}

TEST(PageRenderer, EqualBoundsAndCornersNeverDivideByZero) {
  THP7550 renderer;
  // Both IP corners at 100,100 with SC0,10: point 10,10 lands at 101,101, not on a division by
  // zero.
  draw(renderer, "IN;IP100,100,100,100;SC0,10,0,10;PA10,10;");
  EXPECT_EQ(renderer.toPlotter(renderer.currentPoint()), QPointF(101, 101));
  draw(renderer, "IN;IP300,400;SC5,5,0,10;PA3,4;"); // P2 moves with P1; SC refused: plotter units
  EXPECT_EQ(renderer.toPlotter(renderer.currentPoint()), QPointF(3, 4));
  draw(renderer, "IN;IP300,400;SC0,1,0,1;PA1,1;");
  // P2 shifts with P1, by 280,380 here, so the upper corner 1,1 lands at 11156 + 280, 8616 + 380.
  EXPECT_EQ(renderer.toPlotter(renderer.currentPoint()), QPointF(11156 + 280, 8616 + 380));
  draw(renderer, "IN;SC0,10,0,10;SC0,10,0;PA10,10;"); // three numbers: no change
  // With the three-number SC ignored, the scale is still 0 to 10, so 10,10 lands at 11156,8616
  // with IP left at its defaults.
  EXPECT_EQ(renderer.toPlotter(renderer.currentPoint()), QPointF(11156, 8616));
}

TEST(PageRenderer, ShapesTheTrendPagesDoNotUse) {
  struct Case {
    QByteArray commands;
    int lines, rects, ellipses, paths;
  };
  // EA and ER draw four lines, RA one rectangle, CI an ellipse only with the pen down, WG and EW
  // one path each; pen 0 draws nothing.
  const Case cases[] = {
      {"SP1;PA100,100;EA500,500;", 4, 0, 0, 0},
      {"SP1;PA100,100;ER400,400;", 4, 0, 0, 0},
      {"SP1;PA100,100;RA500,500;", 0, 1, 0, 0},
      {"SP1;FT9;PA100,100;RR400,400;", 0, 0, 0, 0}, // no fill type: nothing to fill
      {"SP1;PA1000,1000;PD;CI300;", 0, 0, 1, 0},
      {"SP1;PA1000,1000;CI300;", 0, 0, 0, 0}, // pen up
      {"SP1;PA1000,1000;WG300,0,90;EW300,90,90;", 0, 0, 0, 2},
      {"SP0;PA100,100;EA500,500;RA500,500;", 0, 0, 0, 0},
      {"SP1;PA1000,0;PD;AA0,0,90;", 18, 0, 0, 0},
      {"SP1;EP;FF1,1,1;PA0,0;PG;PD100,100;", 0, 0, 0, 0}, // nothing after PG
  };
  for (const Case &c : cases) {
    const Recording r = draw("IN;" + c.commands);
    EXPECT_EQ(int(r.lines.size()), c.lines) << c.commands.constData();
    EXPECT_EQ(r.rects, c.rects) << c.commands.constData();
    EXPECT_EQ(r.ellipses, c.ellipses) << c.commands.constData();
    EXPECT_EQ(r.paths, c.paths) << c.commands.constData();
  }
}

TEST(PageRenderer, ArcsMoveTheCurrentPointAlongTheCircle) {
  THP7550 renderer;
  // AA0,0,90 turns 1000,0 a quarter counterclockwise round the origin, to 0,1000.
  draw(renderer, "IN;PA1000,0;AA0,0,90;");
  EXPECT_NEAR(renderer.currentPoint().x(), 0, 1e-9);
  EXPECT_NEAR(renderer.currentPoint().y(), 1000, 1e-9);
  // AR-500,0,-180 puts the centre at 500,1000; half a turn clockwise from 1000,1000 ends at
  // 0,1000.
  draw(renderer, "IN;PA1000,1000;AR-500,0,-180;");
  EXPECT_NEAR(renderer.currentPoint().x(), 0, 1e-9);
  EXPECT_NEAR(renderer.currentPoint().y(), 1000, 1e-9);
}

TEST(PageRenderer, FloodFillStopsAtThePenColour) {
  QImage image(1100, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // The red box drawn with pen 3 bounds the green fill in pen 2 started at 2000,2000 inside it.
    THP7550().DrawPage("IN;SP3;PA1000,1000;EA3000,3000;SP2;FF2000,2000,3;", painter, image.rect());
  }
  THP7550 mapper;
  RecordingPaintDevice unused;
  const auto device = [&](double x, double y) {
    const double sx = 1100 / THP7550::kPageWidth, sy = 850 / THP7550::kPageHeight;
    // Plotter to pixel: scale by page size, flip y, and subtract 1 so the top row is 0.
    return QPoint(int(std::round(sx * x)), 850 - int(std::round(sy * y)) - 1);
  };
  EXPECT_EQ(image.pixelColor(device(2000, 2000)), QColor(0, 128, 0));
  EXPECT_EQ(image.pixelColor(device(1000, 2000)), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(device(4000, 2000)), QColor(Qt::white));
}

TEST(PageRenderer, PageSourceAndAbort) {
  THP7550 renderer;
  // Only page 2 has commands; page 1 gets an empty buffer and draws nothing.
  renderer.setPageSource([](int pageNo) { return pageNo == 2 ? QByteArray("IN;SP1;PA0,0;PD99,99;PD0,99;") : QByteArray(); });
  RecordingPaintDevice device;
  QPainter painter(&device);
  renderer.DrawPage(1, painter, QRect(0, 0, 1100, 850));
  EXPECT_TRUE(device.recording.lines.empty());
  renderer.DrawPage(2, painter, QRect(0, 0, 1100, 850));
  EXPECT_EQ(device.recording.lines.size(), 2u);
  int asked = 0;
  // The check is true from its fifth call on, and the third draw adds only one of its two lines.
  renderer.setAbortCheck([&] { return ++asked > 4; });
  renderer.DrawPage(2, painter, QRect(0, 0, 1100, 850));
  EXPECT_EQ(device.recording.lines.size(), 3u); // ended after the first line
}

// Random and cut-off text must draw what it can and end: no crash, no hang.
TEST(PageRenderer, SurvivesFuzzedAndTruncatedText) {
  const QByteArray page =
      "IN;SP1;SC0,1400,0,1000;PA0,890;EA1400,1000;PA25,965;LBDATE: 03/05/2004\003PU;IP850,600,10800,7500;"
      "PU-95,350;DI0,1;LBValue (psig)\003DI;SC-1,12,-10,140;LT1,1.5;TL0,1.25;PA0,140;XT;PD0,-10;PU;TL1.25,0;"
      "XT;CP-2.5,-1;LB0.00\003LT;SP2;DI1,3;SM*;PA0,50;CP.25,-.25;LB-3/5/2004\003SM;PU0,50;SM*;PD10,60;PU;"
      "LT2;PA-1,45;PD12,70;PU;LT;SP3;PA-1,100;PD5,100;PD5,110;PD12,110;PU;CP.5,0;LBURA\003CP0,0;"
      "FT3;RA5,5;ER1,1;WG5,0,270;EW5,0,-400;CI7;AA0,0,720;AR1,1,-90;FF3,3,2;CP;DR;SP1;PA-1,140;CP3,-2;"
      "LBPredict ALERT 12 days after latest test shown.\003CP0,0;LT;SP0;PG;";
  QImage image(300, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  THP7550 renderer;
  // Every prefix of a full page is drawn, cutting it at each byte including mid-number and
  // mid-label.
  for (int cut = 0; cut <= page.size(); ++cut) renderer.DrawPage(page.left(cut), painter, image.rect());

  // A fixed seed keeps the 3000 texts the same on each run.
  std::mt19937 random(15);
  const QByteArray alphabet = "PAPDPUSCIPSPEAERRARRFTFFWGEWCIAAAREPLTTLXTYTDIDRCPLBSMPGIN0123456789.-+,; \003*e";
  std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), length(0, 300), byte(0, 255);
  for (int i = 0; i < 3000; ++i) {
    QByteArray text;
    const int n = length(random);
    // Every third text is random bytes; the rest are picked from the command letters, digits and
    // separators.
    for (int k = 0; k < n; ++k) text += i % 3 == 0 ? char(byte(random)) : alphabet[pick(random)];
    // Every seventh text gets a run of at least 40 nines in its middle.
    if (i % 7 == 0) text.insert(text.size() / 2, QByteArray(40 + i % 300, '9'));
    renderer.DrawPage(text, painter, image.rect());
  }
  SUCCEED();
}
