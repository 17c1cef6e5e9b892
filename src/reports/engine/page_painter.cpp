/*
 * Draws one laid-out page onto any QPainter by scaling millimetre rects to device pixels.
 * paintPage checks the page index, saves the painter, and feeds each DrawItem in page order to a
 * PagePainter. PagePainter dispatches on the item kind to fill, text, border, image and check-box
 * helpers. It caches the last font set by style index, so runs of items sharing a style reuse the
 * font. Painter state is restored afterwards, so hints, pens and fonts do not leak to the caller.
 */
#include "reports/engine/page_painter.h"
#include "reports/engine/item_drawing.h"
#include <QPaintDevice>

namespace quenda::reports {

double pixelsPerMm(const QPaintDevice &device) { return device.logicalDpiX() / 25.4; }

namespace {

class PagePainter {
public:
  PagePainter(QPainter &painter, const LaidOutReport &report, double pxPerMm)
      : p_(painter), report_(report), scale_(pxPerMm),
        fontScale_(pxPerMm * 25.4 / std::max(1, painter.device()->logicalDpiY())) {}

  void paint(const DrawItem &d) {
    const ItemStyle &style = report_.styles.at(d.style);
    const QRectF r = px(d.rect);
    switch (d.kind) {
    // Background first, then text, then borders, so borders stay on top.
    case DrawItem::Kind::Text:
      fill(style, r);
      text(d, style, r);
      borders(style, r);
      break;
    case DrawItem::Kind::Line:
      p_.setPen(pen(style));
      // Runs corner to corner, so a rect with negative width or height gives a rising or leftward
      // line.
      p_.drawLine(r.topLeft(), r.bottomRight());
      break;
    case DrawItem::Kind::Rect:
    case DrawItem::Kind::Ellipse:
      // With no border flags the outline is not drawn at all; any flag draws the full outline.
      p_.setPen(style.borders ? pen(style) : QPen(Qt::NoPen));
      p_.setBrush(style.background.isValid() ? QBrush(style.background) : QBrush(Qt::NoBrush));
      d.kind == DrawItem::Kind::Rect ? p_.drawRect(r) : p_.drawEllipse(r);
      p_.setBrush(Qt::NoBrush);
      break;
    case DrawItem::Kind::Image:
      fill(style, r);
      if (d.image >= 0 && d.image < report_.images.size()) image(report_.images.at(d.image), r);
      borders(style, r);
      break;
    case DrawItem::Kind::CheckBox: checkBox(d, style, r); break;
    }
  }

private:
  QRectF px(const QRectF &mm) const {
    return QRectF(mm.x() * scale_, mm.y() * scale_, mm.width() * scale_, mm.height() * scale_);
  }
  QPen pen(const ItemStyle &style) const {
    QPen pen(style.borderColor.isValid() ? style.borderColor : QColor(Qt::black));
    // Widths below 0.1 mm are raised to 0.1 mm, so a zero width still prints a hairline.
    pen.setWidthF(std::max(0.1, style.borderWidth) * scale_);
    return pen;
  }
  void fill(const ItemStyle &style, const QRectF &r) {
    if (style.background.isValid() && style.background.alpha() > 0) p_.fillRect(r, style.background);
  }
  void borders(const ItemStyle &style, const QRectF &r) {
    if (!style.borders) return;
    p_.setPen(pen(style));
    if (style.borders & BorderLeft) p_.drawLine(r.topLeft(), r.bottomLeft());
    if (style.borders & BorderTop) p_.drawLine(r.topLeft(), r.topRight());
    if (style.borders & BorderRight) p_.drawLine(r.topRight(), r.bottomRight());
    if (style.borders & BorderBottom) p_.drawLine(r.bottomLeft(), r.bottomRight());
  }
  void useFont(int styleIndex, const ItemStyle &style) {
    // Skips setFont when the previous item used the same style index.
    if (styleIndex == currentFont_) return;
    QFont font = style.font();
    font.setPointSizeF(style.fontSize * fontScale_);
    p_.setFont(font);
    currentFont_ = styleIndex;
  }
  void text(const DrawItem &d, const ItemStyle &style, const QRectF &r) {
    if (d.text.isEmpty()) return;
    useFont(d.style, style);
    p_.setPen(style.color);
    const double inset = kTextInset * scale_;
    const QRectF area = r.adjusted(inset, 0, -inset, 0);
    if (d.flags & DrawItem::Lines) {
      const double lineHeight = d.lineHeight * scale_;
      const Qt::Alignment horizontal = style.alignment & Qt::AlignHorizontal_Mask;
      double y = area.top();
      for (const QString &line : d.text.split(QLatin1Char('\n'))) {
        // Each line gets its own row of lineHeight, vertically centred. Justify is drawn as left
        // because a single line has nothing to spread to.
        p_.drawText(QRectF(area.left(), y, area.width(), lineHeight), int(horizontal == Qt::AlignJustify ? Qt::AlignLeft : horizontal) | Qt::AlignVCenter, line);
        y += lineHeight;
      }
      return;
    }
    int flags = int(style.alignment);
    if (style.wordWrap) flags |= Qt::TextWordWrap;
    p_.drawText(area, flags, d.text);
  }
  void image(const QImage &picture, const QRectF &r) {
    // Scaled to fit while keeping the aspect ratio, then centred in the rect.
    const QSizeF size = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p_.drawImage(target, picture);
  }
  void checkBox(const DrawItem &d, const ItemStyle &style, const QRectF &r) {
    const double side = std::min(r.width(), r.height());
    // The box is a square on the shorter side, centred.
    const QRectF box(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p_.setPen(pen(style));
    p_.setBrush(style.background.isValid() ? QBrush(style.background) : QBrush(Qt::NoBrush));
    p_.drawRect(box);
    p_.setBrush(Qt::NoBrush);
    if (d.flags & DrawItem::Checked) {
      QPen tick = pen(style);
      tick.setColor(style.color);
      // The tick takes the text colour and is at least an eighth of the side thick. Its points are
      // fractions of the side, so it scales with the box.
      tick.setWidthF(std::max(tick.widthF(), side / 8));
      p_.setPen(tick);
      const QPointF a(box.left() + side * 0.2, box.top() + side * 0.55);
      const QPointF b(box.left() + side * 0.42, box.top() + side * 0.78);
      const QPointF c(box.left() + side * 0.82, box.top() + side * 0.22);
      p_.drawLine(a, b);
      p_.drawLine(b, c);
    }
  }

  QPainter &p_;
  const LaidOutReport &report_;
  double scale_;
  double fontScale_;
  int currentFont_ = -1;
};

} // namespace

void paintPage(QPainter &painter, const LaidOutReport &report, int pageIndex, double pxPerMm) {
  // Out-of-range indices draw nothing.
  if (pageIndex < 0 || pageIndex >= report.pageCount()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PagePainter pagePainter(painter, report, pxPerMm);
  for (const DrawItem &d : report.pages[size_t(pageIndex)].items) pagePainter.paint(d);
  painter.restore();
}

} // namespace quenda::reports
