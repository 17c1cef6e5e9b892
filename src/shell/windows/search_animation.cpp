/*
 * Draws a fixed-size picture of a magnifying glass circling a fanned stack of papers. A QTimer
 * advances frame_ every 60 ms and asks for a repaint. showEvent starts the timer and hideEvent
 * stops it, so the frame moves only while the widget is shown. paintEvent draws everything from
 * frame_ alone, so the picture repeats every 36 ticks.
 */
#include "shell/windows/search_animation.h"
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace quenda {

namespace {
constexpr int kWidth = 240;
constexpr int kHeight = 60;
constexpr int kFrames = 36;        // one turn of the glass
constexpr int kFrameMs = 60;
} // namespace

SearchAnimation::SearchAnimation(QWidget *parent) : QWidget(parent) {
  setFixedSize(kWidth, kHeight);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Wraps after frame 35, so 36 frames at 60 ms make one turn in about 2.2 seconds.
    frame_ = (frame_ + 1) % kFrames;
    update();
  });
}

QSize SearchAnimation::sizeHint() const { return {kWidth, kHeight}; }

void SearchAnimation::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  timer_.start();
}

void SearchAnimation::hideEvent(QHideEvent *event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void SearchAnimation::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width() / 2.0, height() / 2.0);

  // Three sheets of paper, slightly fanned, with ruled lines.
  const QRectF sheet(-22, -24, 44, 48);
  // Drawn back to front so sheet 0, the white ruled one, lies on top. For i = 2, 1, 0 the sheets
  // shift by 5, 0, -5 px across and 1.5, 0, -1.5 px down, and turn by 6, 0, -6 degrees.
  for (int i = 2; i >= 0; --i) {
    p.save();
    p.translate(centre + QPointF(i * 5 - 5, i * 1.5 - 1.5));
    p.rotate((i - 1) * 6);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(i == 0 ? Qt::white : QColor(236, 236, 236));
    p.drawRect(sheet);
    if (i == 0) {
      p.setPen(QPen(QColor(150, 170, 210), 1));
      for (int line = 0; line < 6; ++line)
        p.drawLine(QPointF(-16, -16 + line * 7), QPointF(line % 3 == 2 ? 4 : 16, -16 + line * 7));
    }
    p.restore();
  }

  // The glass travels on an ellipse around the papers.
  const double angle = 2 * M_PI * frame_ / kFrames;
  // The ellipse has radii of 52 px across and 12 px down. Frame 0 puts the lens 52 px right of
  // centre, and frame 9, a quarter turn later, puts it 12 px below centre, since y grows downward.
  const QPointF lens = centre + QPointF(52 * std::cos(angle), 12 * std::sin(angle));
  const double r = 13;
  p.setPen(QPen(QColor(90, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
  // The handle runs diagonally down and right from 0.7 to 1.8 lens radii out of the lens centre.
  p.drawLine(lens + QPointF(r * 0.7, r * 0.7), lens + QPointF(r * 1.8, r * 1.8));
  p.setPen(QPen(QColor(60, 60, 70), 3));
  p.setBrush(QColor(170, 210, 240, 140));
  p.drawEllipse(lens, r, r);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  // Qt arc angles are in sixteenths of a degree. This draws a 70-degree highlight starting at 100
  // degrees, in the upper left of the lens.
  p.drawArc(QRectF(lens.x() - r + 4, lens.y() - r + 4, 2 * r - 8, 2 * r - 8), 100 * 16, 70 * 16);
}

} // namespace quenda
