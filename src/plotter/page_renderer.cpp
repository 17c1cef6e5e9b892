/*
 * Draws a page of plotter commands onto any QPainter by acting as a pen plotter would. DrawPage
 * resets the pen state through beginPage, then passes each mnemonic from a CommandReader to
 * execute until the text runs out, a PG ends the page or the abort check fires. Points travel
 * through three spaces: user units, mapped by the SC scaling onto the P1 to P2 window in plotter
 * units, then stretched from the first paper size onto the target rectangle with y flipped. Lines
 * are painted at once, while labels and symbols are queued and painted by flushTexts at the end of
 * the page or before a flood fill.
 */
#include "plotter/page_renderer.h"
#include "plotter/command_reader.h"
#include "plotter/line_clip.h"
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace quenda::plotter {

namespace {

// Paper sizes the plotter knows, in plotter units; every page is drawn on the first.
constexpr std::array<QPointF, 4> kPaperSizes{QPointF(11176, 8636), QPointF(11880, 8400), QPointF(14224, 11176),
                                             QPointF(16800, 11880)};

// Device coordinates beyond this are not drawn: no device is this large, and Qt's
// rasteriser should never see such numbers.
constexpr double kFarAway = 1e7;
// P1 and P2 are whole plotter units; this keeps their arithmetic exact.
constexpr double kLargestPlotterUnit = 1e9;

// The numbers read for one command; count says how many of values are set, at most four.
struct Numbers {
  std::array<double, 4> values{};
  int count = 0;
};

// Reads up to `wanted` numbers; stops at the first item that is not a number.
Numbers readNumbers(CommandReader &reader, int wanted) {
  Numbers numbers;
  while (numbers.count < wanted) {
    const auto value = reader.number();
    if (!value) break;
    numbers.values[numbers.count++] = *value;
  }
  return numbers;
}

double wholePlotterUnit(double value) {
  // Example: 12.7 becomes 12 and 5e12 becomes 1e9.
  return std::clamp(std::trunc(value), -kLargestPlotterUnit, kLargestPlotterUnit);
}

bool isNear(QPointF devicePoint) {
  // Rejects NaN and infinity as well as huge values, so none of them reach the painter.
  return std::isfinite(devicePoint.x()) && std::isfinite(devicePoint.y()) && std::abs(devicePoint.x()) < kFarAway &&
         std::abs(devicePoint.y()) < kFarAway;
}

QFont plotFont(QPaintDevice *device, int cellHeight) {
  QFont font;
  // Liberation Serif has the same metrics where Times New Roman is not installed.
  font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
  font.setStyleHint(QFont::Serif);
  // The height is the character cell (ascent plus descent), as the plotter pages were laid
  // out with; Qt sizes fonts by the em, which is a little smaller.
  const int probe = 100;
  font.setPixelSize(probe);
  // The probe measures the font's cell height per em: if the cell is 1.15 em, a 100-pixel probe
  // measures 115, and a 46-pixel cell then asks for a 40-pixel font.
  const double cellPerEm = QFontMetricsF(font, device).height() / probe;
  // A zero ratio falls back to 1, and the font is at least one pixel.
  font.setPixelSize(std::max(1, int(std::lround(cellHeight / (cellPerEm > 0 ? cellPerEm : 1.0)))));
  return font;
}

} // namespace

QColor THP7550::penColour(int pen) {
  static const std::array<QColor, 16> colours{
      QColor(0, 0, 0),     QColor(0, 128, 0),     QColor(255, 0, 0),   QColor(0, 0, 255),
      QColor(128, 0, 0),   QColor(0, 128, 128),   QColor(255, 0, 255), QColor(255, 255, 0),
      QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(255, 0, 0),
      QColor(128, 0, 0),   QColor(255, 0, 255),   QColor(255, 255, 0), QColor(255, 255, 255)};
  // Pen numbers outside 1 to 16, pen 0 included, return a default-constructed QColor, which is
  // invalid; floodFill checks for that.
  if (pen < 1 || pen > 16) return {};
  return colours[pen - 1];
}

THP7550::THP7550() = default;
THP7550::~THP7550() = default;

void THP7550::DrawPage(int pageNo, QPainter &painter, const QRect &deviceRect) {
  // Without a page source nothing is drawn.
  if (pageSource_) DrawPage(pageSource_(pageNo), painter, deviceRect);
}

void THP7550::DrawPage(const QByteArray &commands, QPainter &painter, const QRect &deviceRect) {
  // save and restore hand the painter's font, pen and brush back to the caller as they were.
  painter.save();
  beginPage(painter, deviceRect);
  CommandReader reader(commands);
  while (!pageEnded_) {
    // The abort check runs before every command, so a long page can be stopped between commands.
    if (abortCheck_ && abortCheck_()) break;
    const quint16 mnemonic = reader.mnemonic();
    // 0 means the text has no further mnemonic.
    if (mnemonic == 0) break;
    if (!execute(mnemonic, reader)) break;
  }
  // Queued labels and symbols are painted last, so they lie above every line of the page.
  flushTexts();
  painter.restore();
  // painter_ is valid only while DrawPage runs.
  painter_ = nullptr;
}

void THP7550::beginPage(QPainter &painter, const QRect &deviceRect) {
  painter_ = &painter;
  device_ = QRectF(deviceRect);
  QPaintDevice *device = painter.device();
  const int dpiX = device ? device->logicalDpiX() : 96;
  const int dpiY = device ? device->logicalDpiY() : 96;
  // 12 point text, but never more of the page than on paper: a page drawn small on screen
  // keeps the printed proportions, so its labels clear the axes there too.
  const int cellHeight = std::max(1, std::min(dpiY / 72 * 12, int(deviceRect.height() / kPrintedPageLines)));
  // The font, its metrics and the cached advances are rebuilt only when the cell height or
  // resolution changes; the cache is cleared because advances belong to the font.
  if (!metrics_ || fontCellHeight_ != cellHeight || fontDpi_ != dpiY) {
    font_ = plotFont(device, cellHeight);
    metrics_.emplace(font_, device);
    latinAdvances_.fill(-1);
    fontCellHeight_ = cellHeight;
    fontDpi_ = dpiY;
  }
  painter.setFont(font_);
  textHeight_ = metrics_->height();
  pendingTexts_.clear();
  // One point wide: 600 dpi gives 8 pixels and 96 dpi gives 1.
  penWidth_ = dpiX / 72;
  painter.setBrush(Qt::NoBrush);
  penValid_ = false;
  lineStyle_ = Qt::SolidLine;
  // penValid_ false makes applyLinePen set colour, style and width on activePen_ before the first
  // line.
  activePen_ = QPen(Qt::black, penWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pageEnded_ = false;
  // The page is always the first paper size, and initialise reads pageW_ and pageH_, so they are
  // set before it runs.
  pageW_ = kPaperSizes[0].x();
  pageH_ = kPaperSizes[0].y();
  initialise();
}

// Returns false when the page ends here.
bool THP7550::execute(quint16 mnemonic, CommandReader &reader) {
  switch (mnemonic) {
  case MnemonicCode("IN"): initialise(); break;
  case MnemonicCode("DF"): setDefaults(); break;
  case MnemonicCode("IP"): inputP1P2(reader); break;
  case MnemonicCode("SC"): scale(reader); break;
  case MnemonicCode("SP"): selectPen(reader); break;
  // PA and PR also set the mode that later PD and PU moves use.
  case MnemonicCode("PA"): relative_ = false; move(reader, false); break;
  case MnemonicCode("PR"): relative_ = true; move(reader, true); break;
  // PD or PU with no numbers only lowers or raises the pen; move still resets the CP offset.
  case MnemonicCode("PD"): penDown_ = true; move(reader, relative_); break;
  case MnemonicCode("PU"): penDown_ = false; move(reader, relative_); break;
  case MnemonicCode("EA"): rectangle(reader, false, false); break;
  case MnemonicCode("ER"): rectangle(reader, true, false); break;
  case MnemonicCode("RA"): rectangle(reader, false, true); break;
  case MnemonicCode("RR"): rectangle(reader, true, true); break;
  case MnemonicCode("FT"): {
    const auto n = reader.number();
    static constexpr std::array kTypes{FillType::Solid,        FillType::BackDiagonal, FillType::ForwardDiagonal,
                                       FillType::Cross,        FillType::DiagonalCross, FillType::Horizontal,
                                       FillType::Vertical};
    // No number gives solid. 1 to 7 index kTypes after truncation, so 3.9 gives ForwardDiagonal.
    // Any other value gives Clear, which filled shapes skip.
    if (!n) fill_ = FillType::Solid;
    else if (*n >= 1 && *n < 8) fill_ = kTypes[size_t(*n) - 1];
    else fill_ = FillType::Clear;
    break;
  }
  case MnemonicCode("FF"): floodFill(reader); break;
  case MnemonicCode("WG"): wedge(reader, true); break;
  case MnemonicCode("EW"): wedge(reader, false); break;
  case MnemonicCode("CI"): circle(reader); break;
  case MnemonicCode("AA"): arc(reader, false); break;
  case MnemonicCode("AR"): arc(reader, true); break;
  // EP is recognised but draws nothing.
  case MnemonicCode("EP"): break;
  case MnemonicCode("LT"): lineType(reader); break;
  case MnemonicCode("TL"): tickLengths(reader); break;
  case MnemonicCode("XT"): tick(true); break;
  case MnemonicCode("YT"): tick(false); break;
  case MnemonicCode("DI"):
  case MnemonicCode("DR"): direction(reader); break;
  case MnemonicCode("CP"): characterPlot(reader); break;
  case MnemonicCode("LB"): label(reader.label()); break;
  case MnemonicCode("SM"): symbol(reader); break;
  // PG ends the page; commands after it are not read.
  case MnemonicCode("PG"): return false;
  default: break; // Unknown commands are ignored, as the plotter did.
  }
  return true;
}

void THP7550::initialise() {
  // P1 and P2 sit 20 units in from the paper edges: (20, 20) and (11156, 8616) on the first paper.
  p1_ = QPointF(20, 20);
  p2_ = QPointF(pageW_ - 20, pageH_ - 20);
  penDown_ = false;
  current_ = QPointF(0, 0);
  pen_ = 0;
  charOffset_ = QPointF(0, 0);
  // IN also does everything DF does, on top of resetting position, pen and P1 and P2.
  setDefaults();
}

void THP7550::setDefaults() {
  labelDirection_ = 0;
  symbol_ = 0;
  fill_ = FillType::Solid;
  scaling_ = false;
  relative_ = false;
  // Tick lengths are fractions of the axis range: 0.005 is half a percent.
  tp_ = tn_ = 0.005;
}

void THP7550::inputP1P2(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 4);
  // With fewer than two numbers, IP restores the default corners.
  if (n.count < 2) {
    p1_ = QPointF(20, 20);
    p2_ = QPointF(pageW_ - 20, pageH_ - 20);
    return;
  }
  const QPointF newP1(wholePlotterUnit(n.values[0]), wholePlotterUnit(n.values[1]));
  if (n.count >= 4) {
    p2_ = QPointF(wholePlotterUnit(n.values[2]), wholePlotterUnit(n.values[3]));
  } else {
    // With only P1 given, P2 moves by the same offset so the window keeps its size: moving P1 from
    // (20, 20) to (120, 20) moves P2 from (11156, 8616) to (11256, 8616).
    const QPointF moved = p2_ + (newP1 - p1_);
    p2_ = QPointF(wholePlotterUnit(moved.x()), wholePlotterUnit(moved.y()));
  }
  p1_ = newP1;
  // Equal corners would make the scaling divide by zero.
  if (p2_.x() == p1_.x()) p2_.rx() += 1;
  if (p2_.y() == p1_.y()) p2_.ry() += 1;
}

void THP7550::scale(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 4);
  if (n.count < 4) return;
  const auto &v = n.values;
  // A zero range on either axis turns scaling off; the old range stays stored but unused.
  scaling_ = v[0] != v[1] && v[2] != v[3];
  if (scaling_) {
    xmin_ = v[0];
    xmax_ = v[1];
    ymin_ = v[2];
    ymax_ = v[3];
  }
}

void THP7550::selectPen(CommandReader &reader) {
  const auto n = reader.number();
  if (!n) return;
  // Values above -1 and below 16 select a pen after truncation, so 2.7 gives pen 2; other values
  // keep the pen. In both cases the pen is rebuilt before the next line.
  if (*n > -1 && *n < 16) pen_ = int(*n);
  penValid_ = false;
}

QPointF THP7550::toPlotter(QPointF user) const {
  if (!scaling_) return user;
  // A linear map of the user range onto P1 to P2: with SC 0,100,0,50, P1 (20, 20) and P2 (1020,
  // 520), user point (50, 25) gives (520, 270).
  return QPointF(p1_.x() + (user.x() - xmin_) * (p2_.x() - p1_.x()) / (xmax_ - xmin_),
                 p1_.y() + (user.y() - ymin_) * (p2_.y() - p1_.y()) / (ymax_ - ymin_));
}

QPointF THP7550::plotterToUser(QPointF plotter) const {
  if (!scaling_) return plotter;
  // The inverse of toPlotter; arc uses it to bring its end point back into user units.
  return QPointF(xmin_ + (plotter.x() - p1_.x()) * (xmax_ - xmin_) / (p2_.x() - p1_.x()),
                 ymin_ + (plotter.y() - p1_.y()) * (ymax_ - ymin_) / (p2_.y() - p1_.y()));
}

double THP7550::userToPlotterScaleX() const {
  // Plotter units per user unit along x; circle and wedge radii use it for both axes, so they stay
  // round in plotter units.
  return scaling_ ? (p2_.x() - p1_.x()) / (xmax_ - xmin_) : 1.0;
}

QPointF THP7550::toDevice(QPointF plotter) const {
  // Plotter y grows upward, so it is taken from the bottom. With a 1100 x 850 rectangle at the
  // origin, plotter x 5588 maps to 550 and plotter y 0 maps to row 849, the last pixel row,
  // because of the - 1.
  return QPointF(device_.left() + std::round(device_.width() / pageW_ * plotter.x()),
                 device_.bottom() - std::round(device_.height() / pageH_ * plotter.y()) - 1);
}

void THP7550::move(CommandReader &reader, bool relative) {
  const Numbers n = readNumbers(reader, 2);
  if (n.count == 2) {
    QPointF target(n.values[0], n.values[1]);
    // Relative moves add to the current position in user units.
    if (relative) target += current_;
    moveTo(target);
  }
  // Any move, even one with no numbers, drops the CP offset for the next label.
  charOffset_ = QPointF(0, 0);
}

void THP7550::moveTo(QPointF target) {
  // The line runs from the old position, so current_ is updated only after it is drawn.
  if (penDown_ && drawsLines()) strokeLine(current_, target);
  current_ = target;
  // With a symbol set by SM, every point reached gets that symbol centred on it, whether the pen
  // is up or down.
  if (symbol_) writeText(userToDevice(current_), QString(QChar::fromLatin1(symbol_)), 0, true);
}

void THP7550::applyLinePen(bool solid) {
  const Qt::PenStyle style = solid ? Qt::SolidLine : lineStyle_;
  // setPen is skipped while the pen is valid and the style is unchanged; alternating solid ticks
  // and dashed lines still rebuild it each time.
  if (penValid_ && activePen_.style() == style) return;
  activePen_.setColor(penColour(pen_));
  activePen_.setStyle(style);
  activePen_.setWidth(penWidth_);
  painter_->setPen(activePen_);
  penValid_ = true;
}

void THP7550::strokeLine(QPointF fromUser, QPointF toUser, bool solid) {
  strokeDeviceLine(QLineF(userToDevice(fromUser), userToDevice(toUser)), solid);
}

void THP7550::strokeDeviceLine(QLineF line, bool solid) {
  // Lines that are not forced solid disappear under line type 6, which maps to NoPen.
  if (!solid && lineStyle_ == Qt::NoPen) return;
  // Clipped here so that a line to a far-away point costs no more than a short one.
  if (!ClipLine(line, device_.adjusted(-16, -16, 16, 16))) return;
  applyLinePen(solid);
  painter_->drawLine(line);
}

void THP7550::rectangle(CommandReader &reader, bool relative, bool filled) {
  const Numbers n = readNumbers(reader, 2);
  if (n.count < 2 || !drawsLines()) return;
  QPointF corner(n.values[0], n.values[1]);
  if (relative) corner += current_;
  const QPointF a = userToDevice(current_), c = userToDevice(corner);
  if (filled) {
    // Filled rectangles ignore the line type, and a Clear fill draws nothing.
    if (fill_ == FillType::Clear) return;
    // Cutting the rectangle to the device plus a margin means a huge rectangle only fills what can
    // be seen.
    const QRectF area = QRectF(a, c).normalized().intersected(device_.adjusted(-16, -16, 16, 16));
    if (area.isValid()) painter_->fillRect(area, fillBrush());
    return;
  }
  // b and d are the other two corners, so the four sides go round the outline in order.
  const QPointF b(c.x(), a.y()), d(a.x(), c.y());
  for (const QLineF &side : {QLineF(a, b), QLineF(b, c), QLineF(c, d), QLineF(d, a)}) strokeDeviceLine(side, false);
}

QBrush THP7550::fillBrush() const {
  static constexpr std::array kStyles{Qt::SolidPattern, Qt::BDiagPattern,    Qt::FDiagPattern, Qt::CrossPattern,
                                      Qt::DiagCrossPattern, Qt::HorPattern, Qt::VerPattern,   Qt::NoBrush};
  // kStyles is indexed by FillType's value, so the enum's order must match this table, with Clear
  // last for NoBrush.
  return QBrush(penColour(pen_), kStyles[size_t(fill_)]);
}

void THP7550::wedge(CommandReader &reader, bool filled) {
  const Numbers n = readNumbers(reader, 3);
  if (n.count < 3 || !drawsLines()) return;
  if (filled && fill_ == FillType::Clear) return;
  const QPointF centre = userToDevice(current_);
  // The radius is converted with the x scale only, then to device pixels separately on each axis.
  const double radius = std::abs(n.values[0] * userToPlotterScaleX());
  const double rx = radius * device_.width() / pageW_, ry = radius * device_.height() / pageH_;
  if (!isNear(centre) || !(rx < kFarAway && ry < kFarAway)) return;
  // Angles are in degrees, as QPainterPath takes them; sweeps of more than one turn are cut to
  // one.
  const double sweep = std::clamp(n.values[2], -360.0, 360.0);
  const double start = std::fmod(n.values[1], 360.0);
  // The path starts at the centre, so arcTo adds the first radius and closeSubpath the second.
  QPainterPath path(centre);
  path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), start, sweep);
  path.closeSubpath();
  if (filled) {
    painter_->fillPath(path, fillBrush());
  } else if (lineStyle_ != Qt::NoPen) {
    applyLinePen(false);
    painter_->drawPath(path);
  }
}

void THP7550::circle(CommandReader &reader) {
  const auto r = reader.number();
  // A circle is only drawn with the pen down, and it leaves the current position unchanged.
  if (!r || !penDown_ || !drawsLines() || lineStyle_ == Qt::NoPen) return;
  const QPointF centre = userToDevice(current_);
  const double radius = std::abs(*r * userToPlotterScaleX());
  const double rx = radius * device_.width() / pageW_, ry = radius * device_.height() / pageH_;
  if (!isNear(centre) || !(rx < kFarAway && ry < kFarAway)) return;
  applyLinePen(false);
  painter_->drawEllipse(centre, rx, ry);
}

void THP7550::arc(CommandReader &reader, bool relativeCentre) {
  const Numbers n = readNumbers(reader, 3);
  if (n.count < 3) return;
  QPointF centreUser(n.values[0], n.values[1]);
  if (relativeCentre) centreUser += current_;
  // The arc is round in plotter units, whatever the user scaling.
  const QPointF centre = toPlotter(centreUser), from = toPlotter(current_);
  const double radius = std::hypot(from.x() - centre.x(), from.y() - centre.y());
  const double sweep = std::clamp(n.values[2], -360.0, 360.0) * std::numbers::pi / 180;
  const double start = std::atan2(from.y() - centre.y(), from.x() - centre.x());
  if (!std::isfinite(radius) || !std::isfinite(start)) return;
  // The arc is drawn as chords of at most 5 degrees: a 92-degree sweep gives 19 steps.
  const int steps = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 36))));
  QPointF previous = from;
  for (int i = 1; i <= steps; ++i) {
    const double angle = start + sweep * i / steps;
    const QPointF next(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    // The position walks along the arc even with the pen up, so current_ always ends at the arc's
    // far end.
    if (penDown_ && drawsLines()) strokeDeviceLine(QLineF(toDevice(previous), toDevice(next)), false);
    previous = next;
  }
  // The pen finishes on the last chord point, brought back into user units.
  current_ = plotterToUser(previous);
}

void THP7550::floodFill(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 3);
  if (n.count < 3 || !drawsLines() || fill_ == FillType::Clear) return;
  // The third number picks the border pen after clamping and truncation, so 2.5 gives pen 2.
  const QColor border = penColour(int(std::clamp(n.values[2], 0.0, 16.0)));
  QPaintDevice *device = painter_->device();
  // Only an image can be read back; on other surfaces the fill is skipped.
  if (!border.isValid() || !device || device->devType() != QInternal::Image) return;
  flushTexts(); // the fill stops at what is drawn so far
  const QImage &image = *static_cast<QImage *>(device);
  // The fill stays inside both the image and the page rectangle.
  const QRect area = image.rect().intersected(device_.toAlignedRect());
  const QPointF seedF = userToDevice(QPointF(n.values[0], n.values[1]));
  if (!isNear(seedF)) return;
  // Truncation gives the pixel the seed falls in.
  const QPoint seed(int(seedF.x()), int(seedF.y()));
  if (!area.contains(seed)) return;
  // The painter may hold a transform; fills are in device pixels.
  const QRgb stop = border.rgb();
  // Only the RGB bits are compared, so alpha plays no part.
  auto open = [&](int x, int y) { return (image.pixel(x, y) & 0xffffff) != (stop & 0xffffff); };
  // A seed already on the border colour fills nothing.
  if (!open(seed.x(), seed.y())) return;
  // One flag per pixel of area, so each pixel is expanded at most once.
  std::vector<bool> seen(size_t(area.width()) * size_t(area.height()), false);
  auto mark = [&](int x, int y) -> std::vector<bool>::reference {
    return seen[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())];
  };
  std::vector<QPoint> pending{seed};
  std::vector<QRect> spans;
  // A scanline fill: each popped point grows left and right into a run of open pixels, and open
  // pixels just above and below that run are queued.
  while (!pending.empty()) {
    const QPoint p = pending.back();
    pending.pop_back();
    if (mark(p.x(), p.y()) || !open(p.x(), p.y())) continue;
    int left = p.x(), right = p.x();
    while (left > area.left() && !mark(left - 1, p.y()) && open(left - 1, p.y())) --left;
    while (right < area.right() && !mark(right + 1, p.y()) && open(right + 1, p.y())) ++right;
    for (int x = left; x <= right; ++x) {
      mark(x, p.y()) = true;
      for (int dy : {-1, 1}) {
        const int y = p.y() + dy;
        if (y >= area.top() && y <= area.bottom() && !mark(x, y) && open(x, y)) pending.emplace_back(x, y);
      }
    }
    // Runs are only collected here and painted after the scan, so the image is never read while it
    // is changing.
    spans.emplace_back(QPoint(left, p.y()), QPoint(right, p.y()));
  }
  painter_->save();
  painter_->resetTransform();
  for (const QRect &span : spans) painter_->fillRect(span, fillBrush());
  painter_->restore();
}

void THP7550::lineType(CommandReader &reader) {
  static constexpr std::array kStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                      Qt::NoPen};
  const auto n = reader.number();
  // Only whole numbers from 1 to 6 choose a style; no number or any other value, such as 2.5,
  // gives solid lines.
  lineStyle_ = n && *n >= 1 && *n < 7 && *n == std::trunc(*n) ? kStyles[size_t(*n) - 1] : Qt::SolidLine;
  penValid_ = false;
}

void THP7550::tickLengths(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 2);
  if (n.count == 0) {
    tp_ = tn_ = 0.005;
    return;
  }
  // TL takes percentages: TL 2 gives 0.02 of the range, and a single number sets the negative part
  // to 0.
  tp_ = std::abs(n.values[0]) / 100;
  tn_ = n.count > 1 ? std::abs(n.values[1]) / 100 : 0;
}

void THP7550::tick(bool vertical) {
  if (!drawsLines()) return;
  // XT draws along y and YT along x, using the user range when scaled and the P1 to P2 span
  // otherwise: with a y range of 0 to 200 and the default 0.005, XT draws from 1 unit below the
  // point to 1 unit above it.
  const double length = vertical ? std::abs(scaling_ ? ymax_ - ymin_ : p2_.y() - p1_.y())
                                 : std::abs(scaling_ ? xmax_ - xmin_ : p2_.x() - p1_.x());
  const QPointF along = vertical ? QPointF(0, length) : QPointF(length, 0);
  // Ticks are always solid, whatever the line type, and they leave the pen where it was.
  strokeLine(current_ - tn_ * along, current_ + tp_ * along, true);
}

void THP7550::direction(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 2);
  double degrees = 0;
  // The angle comes from run and rise, and a zero run points straight up: DI 1,1 gives 45 degrees,
  // stored as 450 tenths.
  if (n.count == 2) degrees = n.values[0] != 0 ? std::atan(n.values[1] / n.values[0]) * 180 / std::numbers::pi : 90;
  labelDirection_ = qint16(std::lround(degrees * 10));
  charOffset_ = QPointF(0, 0);
}

void THP7550::characterPlot(CommandReader &reader) {
  const Numbers n = readNumbers(reader, 2);
  // CP without both numbers moves the label one line down.
  if (n.count == 2) charOffset_ = QPointF(n.values[0], n.values[1]);
  else charOffset_ = QPointF(0, charOffset_.y() - 1);
}

int THP7550::advance(QChar c) {
  // Characters beyond the cache are measured every time; cached ones are measured once per font.
  if (c.unicode() >= latinAdvances_.size()) return metrics_->horizontalAdvance(c);
  int &width = latinAdvances_[c.unicode()];
  if (width < 0) width = metrics_->horizontalAdvance(c);
  return width;
}

double THP7550::averageCharWidth(const QString &text) {
  // Glyph by glyph, without kerning, as the page layouts were measured; not rounded down to
  // whole units, so that a label moved back by its own length ends where it was meant to.
  int width = 0;
  // label only calls this with text that is not empty, so the division never has a zero size.
  for (const QChar c : text) width += advance(c);
  return double(width) / double(text.size());
}

void THP7550::label(const QByteArray &bytes) {
  const QString text = QString::fromUtf8(bytes);
  if (!text.isEmpty()) {
    // CP offsets are counted in characters: x in this label's average width and y in lines of
    // textHeight_.
    const double h = averageCharWidth(text) * charOffset_.x();
    const double l = textHeight_ * charOffset_.y();
    const double theta = labelDirection_ * std::numbers::pi / 1800;
    const QPointF origin = userToDevice(current_);
    // The offset is rotated by the label direction, and y is subtracted because device y grows
    // downward: CP 0,-1 at direction 0 moves the label one text height down.
    const QPointF at(origin.x() + std::round(h * std::cos(theta) - l * std::sin(theta)),
                     origin.y() - std::round(h * std::sin(theta) + l * std::cos(theta)));
    // labelDirection_ is in tenths of a degree.
    writeText(at, text, labelDirection_ / 10.0, false);
  }
  // Any LB, even an empty one, drops the CP offset.
  charOffset_ = QPointF(0, 0);
}

void THP7550::symbol(CommandReader &reader) {
  const auto c = reader.character();
  // SM with no character, or with ";", turns the symbol off.
  symbol_ = c && *c != ';' ? *c : 0;
}

void THP7550::writeText(QPointF at, const QString &text, double angleDegrees, bool centred) {
  if (!isNear(at)) return;
  if (centred) {
    int width = 0;
    for (const QChar c : text) width += advance(c);
    // Centring moves the text half its width left (integer halving) and half its height down, so
    // the baseline-anchored text sits centred on the point.
    at = QPointF(at.x() - width / 2, at.y() + std::round(textHeight_ / 2.0));
  }
  // Texts are only queued here; flushTexts paints them.
  pendingTexts_.push_back({at, text, angleDegrees});
}

void THP7550::flushTexts() {
  if (pendingTexts_.empty()) return;
  // Drawing text replaces the painter's pen, so penValid_ is cleared to make the next line set its
  // own pen again.
  painter_->setPen(textColour_);
  penValid_ = false;
  for (const PendingText &t : pendingTexts_) {
    if (t.angle == 0) {
      painter_->drawText(t.at, t.text);
      continue;
    }
    painter_->save();
    painter_->translate(t.at);
    // The angle is negated: plotter angles run anticlockwise, while Qt's rotate turns clockwise on
    // a device whose y grows downward.
    painter_->rotate(-t.angle);
    painter_->drawText(QPointF(0, 0), t.text);
    painter_->restore();
  }
  pendingTexts_.clear();
}

} // namespace quenda::plotter
