// Plot pages against plain painting:
//  render_page  a 200-test trend plot page read and drawn by the plotter command renderer
//               into a 1100 x 850 image ("ours") vs the same lines, ticks and labels, recorded
//               once from that page, drawn straight with QPainter ("baseline").
#include "bench/gui_bench_support.h"
#include "plotter/page_renderer.h"
#include "tests/plotter/recording_paint_device.h"
#include "trending/plot_commands.h"
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace quenda::trending;
using quenda::bench::ensureGuiApplication;

namespace {

// Builds one plot page of kMaxPlotPoints tests. Dates advance 1 day on every fourth point and 20 +
// (i*7)%11 days otherwise: i = 0 adds 20, i = 1 adds 27, i = 2 adds 23, i = 3 adds 1. Values climb
// by one per point, around 1500, with a sine of amplitude 25. From point 100 on, the two upper
// limits rise by 5% while the lower ones stay fixed.
QByteArray twoHundredPointPage() {
  PlotInfo info;
  info.kind = RecordKind::Pump;
  info.component = "2P-101A";
  info.description = "Charging pump A";
  info.exam = "Discharge pressure";
  info.surveillance = "ST-PMP-7";
  info.yAxisTitle = "PRESSURE (psig";
  info.limitFlags = {true, true, true, true};
  std::vector<PlotPoint> points;
  QDate date(1990, 1, 1);
  for (int i = 0; i < kMaxPlotPoints; ++i) {
    date = date.addDays(i % 4 == 3 ? 1 : 20 + (i * 7) % 11);
    const double shift = i < 100 ? 1.0 : 1.05;
    points.push_back({date, 1500 + i + 25 * std::sin(i * 0.9), {1800 * shift, 1740 * shift, 1380, 1330}});
  }
  TrendPlot plot;
  const QStringList commands = BuildPlotCommands(plot, info, points, {PlotOptions{}, QDate(2004, 6, 1), "North Plant"});
  return PlotPageText(commands).toUtf8();
}

QImage blankPage() {
  QImage image(1100, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The page text is built once, outside timing. Each pass repaints the image white and opens a new
// painter, which ends with the pass, so every pass draws a full page onto a clean image.
void render_page_ours(benchmark::State &state) {
  ensureGuiApplication();
  const QByteArray page = twoHundredPointPage();
  QImage image = blankPage();
  quenda::plotter::THP7550 renderer;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.DrawPage(page, painter, image.rect());
  }
}

// Records the lines and texts the renderer emits for the same page through a recording device,
// once and before timing. The timed loop replays them with plain QPainter calls. The pen is set
// only when it differs from the current one, and all texts use the first text's font.
void render_page_baseline(benchmark::State &state) {
  ensureGuiApplication();
  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    quenda::plotter::THP7550().DrawPage(twoHundredPointPage(), painter, QRect(0, 0, 1100, 850));
  }
  const Recording &page = device.recording;
  QImage image = blankPage();
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(page.texts.front().font);
    for (const RecordedLine &line : page.lines) {
      if (painter.pen() != line.pen) painter.setPen(line.pen);
      painter.drawLine(line.line);
    }
    painter.setPen(Qt::black);
    for (const RecordedText &text : page.texts) {
      if (text.angle == 0) {
        painter.drawText(text.at, text.text);
        continue;
      }
      // save and restore keep each text's translation and rotation from reaching the texts after
      // it.
      painter.save();
      painter.translate(text.at);
      painter.rotate(-text.angle);
      painter.drawText(QPointF(0, 0), text.text);
      painter.restore();
    }
  }
}

} // namespace

BENCHMARK(render_page_ours)->Name("render_page/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(render_page_baseline)->Name("render_page/baseline")->Unit(benchmark::kMillisecond);
