/*
 * Paints one page of a laid-out report on a grey backdrop, with page sizes and the mark in
 * millimetres multiplied by scale_ to give pixels. setReport and setScale resize the widget to
 * sizeHint. paintEvent draws a drop shadow and the white paper, then the page content through
 * paintPage with the painter moved to the paper's corner, then the mark on top.
 */
#include "reports/engine/windows/page_view.h"
#include "reports/engine/page_painter.h"
#include <QPainter>

namespace quenda::reports {

namespace {
constexpr int kGap = 12;  // grey border around the page, in pixels
}

PageView::PageView(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(p);
}

void PageView::setReport(const LaidOutReport *report) {
  report_ = report;
  page_ = 0;
  mark_ = QRectF();
  resize(sizeHint());
  update();
}

void PageView::setPage(int page) {
  page_ = page;
  mark_ = QRectF();
  update();
}

void PageView::setScale(double pxPerMm) {
  // Keeps the zoom between 0.2 and 40 px/mm, so a request of 100 becomes 40.
  scale_ = std::clamp(pxPerMm, 0.2, 40.0);
  resize(sizeHint());
  update();
}

QSize PageView::sizeHint() const {
  if (!report_) return {200, 200};
  return QSize(int(report_->page.size.width() * scale_) + 2 * kGap, int(report_->page.size.height() * scale_) + 2 * kGap);
}

void PageView::paintEvent(QPaintEvent *) {
  if (!report_) return;
  QPainter painter(this);
  const QRectF paper(kGap, kGap, report_->page.size.width() * scale_, report_->page.size.height() * scale_);
  painter.fillRect(paper.translated(3, 3), QColor(60, 60, 60));
  painter.fillRect(paper, Qt::white);
  painter.translate(paper.topLeft());
  paintPage(painter, *report_, page_, scale_);
  if (!mark_.isNull()) {
    painter.setPen(QPen(QColor(255, 140, 0), 2));
    painter.setBrush(QColor(255, 200, 0, 70));
    painter.drawRect(QRectF(mark_.x() * scale_, mark_.y() * scale_, mark_.width() * scale_, mark_.height() * scale_));
  }
}

} // namespace quenda::reports
