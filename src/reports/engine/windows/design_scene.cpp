/*
 * Shows a report template for editing as a stack of band captions and bodies in millimetre scene
 * coordinates, with one ItemGraphic per item. build rebuilds everything from the template and
 * records each band's body rectangle, which bandAt, bandBody and the items' position snapping rely
 * on. Item graphics report changes only through the scene's signals, itemsDragged after a move and
 * itemResized after a corner drag; the template itself is not changed here. Clicks select a band,
 * and dropped pipeline fields are passed on as fieldDropped.
 */
#include "reports/engine/windows/design_scene.h"
#include "reports/engine/item_registry.h"
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace quenda::reports {

namespace {
constexpr double kHandle = 1.5;  // mm of the corner that resizes
constexpr double kMinSize = 1;
} // namespace

// The item is copied for painting; the rect starts at the local origin, at least 1 mm each way,
// and build places it with setPos.
ItemGraphic::ItemGraphic(DesignScene &scene, int band, const ReportItem &item)
    : QGraphicsRectItem(0, 0, std::max(kMinSize, item.rect.width()), std::max(kMinSize, item.rect.height())),
      scene_(scene), band_(band), name_(item.name), item_(item) {
  setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges | ItemIsFocusable);
  setAcceptHoverEvents(true);
  setToolTip(QStringLiteral("%1 (%2)").arg(item.name, item.type));
}

bool ItemGraphic::onHandle(QPointF local) const {
  const QRectF r = rect();
  // The handle is the kHandle square at the lower right: for a 20 × 10 rect, local points with x ≥
  // 18.5 and y ≥ 8.5.
  return local.x() >= r.right() - kHandle && local.y() >= r.bottom() - kHandle;
}

void ItemGraphic::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  const QRectF r = rect();
  const ItemStyle &s = item_.style;
  if (s.background.isValid()) painter->fillRect(r, s.background);
  QPen frame(isSelected() ? QColor(0, 90, 200) : QColor(150, 150, 150), 0, isSelected() ? Qt::SolidLine : Qt::DotLine);
  painter->setPen(frame);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(r);
  const ItemType *type = ItemRegistry::instance().find(item_.type);
  // Lines, shapes and check boxes are told apart by type name, case-insensitively; their pen is
  // never thinner than 0.1.
  if (item_.type.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) {
    painter->setPen(QPen(s.borderColor, std::max(0.1, s.borderWidth)));
    const QString direction = item_.prop(QStringLiteral("direction"));
    if (direction.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0) painter->drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    else painter->drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
  } else if (item_.type.compare(QLatin1String("Shape"), Qt::CaseInsensitive) == 0 ||
             item_.type.compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) == 0) {
    painter->setPen(QPen(s.borderColor, std::max(0.1, s.borderWidth)));
    item_.prop(QStringLiteral("shape")).compare(QLatin1String("Ellipse"), Qt::CaseInsensitive) == 0 ? painter->drawEllipse(r) : painter->drawRect(r);
  }
  // A type missing from the registry shows its type name instead of design text.
  const QString text = type ? type->designText(item_) : item_.type;
  if (!text.isEmpty()) {
    // Text in tenths of a millimetre, so that font sizes keep their precision.
    painter->save();
    painter->scale(0.1, 0.1);
    QFont font = s.font();
    // Points become tenths of a millimetre: 10 pt gives 10 × 25.4 / 72 × 10 ≈ 35.3, rounded to 35,
    // and never below 1.
    font.setPixelSize(std::max(1, qRound(s.fontSize * 25.4 / 72 * 10)));
    painter->setFont(font);
    painter->setPen(s.color);
    // In the scaled coordinates, so the text is inset 0.4 mm on the left and right.
    const QRectF area(r.left() * 10 + 4, r.top() * 10, r.width() * 10 - 8, r.height() * 10);
    painter->drawText(area, int(s.alignment) | (s.wordWrap ? Qt::TextWordWrap : 0), text);
    painter->restore();
  }
  if (isSelected()) painter->fillRect(QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle), QColor(0, 90, 200));
}

QVariant ItemGraphic::itemChange(GraphicsItemChange change, const QVariant &value) {
  if (change == ItemPositionChange) {
    // Snap relative to the band's body, and keep the item's top-left inside some band.
    QPointF p = value.toPointF();
    // The target band is the one under the new top-left; outside every band the item's own band is
    // used.
    const int band = scene_.bandAt(p + QPointF(0, 0.01));
    const QRectF body = scene_.bandBody(band >= 0 ? band : band_);
    // Both coordinates snap relative to the body's top-left: body top 5, grid 1 and y 7.4 give 7.
    // x stays at least 0, and y stays within the body, at most 0.01 above its bottom.
    p.setX(std::max(0.0, body.left() + scene_.snap(p.x() - body.left())));
    p.setY(std::clamp(body.top() + scene_.snap(p.y() - body.top()), body.top(), std::max(body.top(), body.bottom() - 0.01)));
    return p;
  }
  return QGraphicsRectItem::itemChange(change, value);
}

void ItemGraphic::hoverMoveEvent(QGraphicsSceneHoverEvent *event) {
  setCursor(isSelected() && onHandle(event->pos()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
  QGraphicsRectItem::hoverMoveEvent(event);
}

void ItemGraphic::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  pressPos_ = pos();
  // A resize starts only on an already selected item pressed with the left button on its handle;
  // accepting the event keeps the base class from starting a move.
  resizing_ = isSelected() && event->button() == Qt::LeftButton && onHandle(event->pos());
  if (resizing_) {
    event->accept();
    return;
  }
  QGraphicsRectItem::mousePressEvent(event);
}

void ItemGraphic::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  if (resizing_) {
    const QPointF local = event->pos();
    prepareGeometryChange();
    // The rect's top-left is the local origin, so the snapped mouse position is the new size; the
    // position is left alone.
    setRect(0, 0, std::max(kMinSize, scene_.snap(local.x())), std::max(kMinSize, scene_.snap(local.y())));
    return;
  }
  QGraphicsRectItem::mouseMoveEvent(event);
}

void ItemGraphic::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  if (resizing_) {
    resizing_ = false;
    // Only the name and new size are reported; updating the template is left to the receiver.
    emit scene_.itemResized(name_, rect().size());
    return;
  }
  QGraphicsRectItem::mouseReleaseEvent(event);
  // Only a real move of this item is reported; a click that merely selects emits nothing.
  if (pos() != pressPos_) emit scene_.itemsDragged();
}

DesignScene::DesignScene(QObject *parent) : QGraphicsScene(parent) {}

void DesignScene::build(const ReportTemplate &report, const QStringList &selectedItems, int selectedBand) {
  clear();
  bodies_.clear();
  bandGraphics_.clear();
  const double width = report.page.printable().width();
  double y = 0;
  // Each band adds a kBandCaption-high caption, then its body: heights 20 and 30 give bodies at y
  // 5–25 and 30–60.
  for (int b = 0; b < report.bands.size(); ++b) {
    const Band &band = report.bands[b];
    auto *caption = addRect(QRectF(0, y, width, kBandCaption), QPen(Qt::NoPen), QColor(215, 225, 240));
    auto *label = addSimpleText(band.caption());
    label->setScale(0.25);
    label->setPos(1, y + 0.6);
    label->setParentItem(caption);
    y += kBandCaption;
    // A body is at least 1 mm high, even for a band of zero height.
    const QRectF body(0, y, width, std::max(1.0, band.height));
    bodies_ << body;
    auto *area = addRect(body, QPen(QColor(190, 190, 190), 0), Qt::white);
    bandGraphics_ << area;
    for (const ReportItem &item : band.items) {
      auto *g = new ItemGraphic(*this, b, item);
      addItem(g);
      g->setPos(body.topLeft() + item.rect.topLeft());
      g->setSelected(selectedItems.contains(item.name));
    }
    y += body.height();
  }
  // The scene rect leaves a 5 mm margin on every side.
  setSceneRect(QRectF(-5, -5, width + 10, y + 10));
  setSelectedBand(selectedBand);
}

int DesignScene::bandAt(QPointF p) const {
  for (int b = 0; b < bodies_.size(); ++b) {
    const QRectF withCaption = bodies_[b].adjusted(0, -kBandCaption, 0, 0);
    // The caption counts as part of its band; the bottom is exclusive, so a point on a boundary
    // belongs to the band below.
    if (p.y() >= withCaption.top() && p.y() < withCaption.bottom()) return b;
  }
  return -1;
}

void DesignScene::setSelectedBand(int band) {
  selectedBand_ = band;
  for (int b = 0; b < bandGraphics_.size(); ++b)
    bandGraphics_[b]->setBrush(b == band ? QColor(250, 250, 225) : QColor(Qt::white));
}

QList<ItemGraphic *> DesignScene::selectedGraphics() const {
  QList<ItemGraphic *> list;
  for (QGraphicsItem *g : selectedItems())
    if (auto *item = dynamic_cast<ItemGraphic *>(g)) list << item;
  return list;
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  // The base handler runs first so item selection is settled before the band is selected and
  // reported; a click outside every band leaves the band selection unchanged.
  QGraphicsScene::mousePressEvent(event);
  const int band = bandAt(event->scenePos());
  if (band >= 0) {
    setSelectedBand(band);
    emit bandClicked(band);
  }
}

void DesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event) {
  // Only drags carrying kFieldMimeType are accepted; moving also requires the point to be over a
  // band.
  event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)));
}

void DesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event) {
  event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)) && bandAt(event->scenePos()) >= 0);
}

void DesignScene::dropEvent(QGraphicsSceneDragDropEvent *event) {
  const QStringList parts = QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMimeType))).split(QLatin1Char('\n'));
  // The data must split into exactly two parts, pipeline and field; anything else is ignored
  // without accepting the drop.
  if (parts.size() != 2) return;
  event->acceptProposedAction();
  emit fieldDropped(parts[0], parts[1], event->scenePos());
}

} // namespace quenda::reports
