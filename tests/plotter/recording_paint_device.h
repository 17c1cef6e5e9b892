/*
 * RecordingPaintDevice owns a Recording and a RecordingPaintEngine bound to it. A QPainter opened
 * on the device sends its drawing calls to that engine, which maps lines and text positions
 * through the current transform and appends them, and only counts rectangles, ellipses, paths and
 * polygons. The device reports a fixed size at 96 dpi, so font metrics made on another instance
 * match those used while drawing.
 */
#pragma once
// A paint device that keeps what was drawn on it instead of pixels: lines with their pens,
// texts with their device position and angle, and counts of other shapes. Header-only, so
// the benchmarks can replay a recorded page too.
#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>
#include <QTransform>
#include <cmath>
#include <numbers>
#include <vector>

struct RecordedLine {
  QLineF line; // device coordinates
  QPen pen;
};

struct RecordedText {
  QString text;
  QPointF at;   // device position of the baseline start
  double angle; // degrees, counterclockwise as seen on the page
  QFont font;
  QColor colour;
};

struct Recording {
  std::vector<RecordedLine> lines;
  std::vector<RecordedText> texts;
  int rects = 0;
  int ellipses = 0;
  int paths = 0;
  int polygons = 0;
};

class RecordingPaintEngine : public QPaintEngine {
public:
  // Claiming every feature keeps QPainter from breaking text and transformed shapes into simpler
  // calls, so the transform and drawTextItem reach this engine.
  explicit RecordingPaintEngine(Recording &out) : QPaintEngine(QPaintEngine::AllFeatures), out_(out) {}
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // Only the pen, transform and font are kept; brush and other state changes are ignored.
  void updateState(const QPaintEngineState &state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyTransform) transform_ = state.transform();
    if (state.state() & DirtyFont) font_ = state.font();
  }
  void drawLines(const QLineF *lines, int count) override {
    for (int i = 0; i < count; ++i) out_.lines.push_back({transform_.map(lines[i]), pen_});
  }
  void drawLines(const QLine *lines, int count) override {
    for (int i = 0; i < count; ++i) out_.lines.push_back({transform_.map(QLineF(lines[i])), pen_});
  }
  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    // The rotation is read from the transform and negated because device y points down: a painter
    // rotated by -90 has m11 0 and m12 -1, giving an angle of 90.
    const double angle = -std::atan2(transform_.m12(), transform_.m11()) * 180 / std::numbers::pi;
    // The colour recorded for text is the pen's.
    out_.texts.push_back({item.text(), transform_.map(p), angle, font_, pen_.color()});
  }
  void drawRects(const QRectF *, int count) override { out_.rects += count; }
  void drawRects(const QRect *, int count) override { out_.rects += count; }
  void drawEllipse(const QRectF &) override { ++out_.ellipses; }
  void drawPath(const QPainterPath &) override { ++out_.paths; }
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++out_.polygons; }
  // Pixmaps are neither recorded nor counted.
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}

private:
  Recording &out_;
  QPen pen_;
  QTransform transform_;
  QFont font_;
};

class RecordingPaintDevice : public QPaintDevice {
public:
  // recording is declared before engine_, so it exists when engine_ binds a reference to it.
  explicit RecordingPaintDevice(QSize size = QSize(1100, 850)) : size_(size), engine_(recording) {}
  ~RecordingPaintDevice() override = default;
  // paintEngine is const but returns a non-const engine, hence engine_ is mutable.
  QPaintEngine *paintEngine() const override { return &engine_; }

  Recording recording;

protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    // Millimetres at 96 dpi: 1100 * 254 / 960 is 291 and 850 * 254 / 960 is 224 in integer
    // arithmetic.
    case PdmWidthMM: return size_.width() * 254 / 960;
    case PdmHeightMM: return size_.height() * 254 / 960;
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
  }

private:
  QSize size_;
  mutable RecordingPaintEngine engine_;
};
