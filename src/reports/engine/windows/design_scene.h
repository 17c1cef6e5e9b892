#pragma once
#include "reports/engine/report_template.h"
#include <QGraphicsRectItem>
#include <QGraphicsScene>

namespace quenda::reports {

// Scene coordinates are millimetres; each band is a caption strip over its body.
constexpr double kBandCaption = 5;
// What a dragged pipeline field carries: "pipeline\nfield".
inline const char *kFieldMimeType = "application/x-quenda-report-field";

class DesignScene;

// A report item on the design surface: moved with the mouse, resized by its lower right corner.
class ItemGraphic : public QGraphicsRectItem {
public:
  ItemGraphic(DesignScene &scene, int band, const ReportItem &item);
  int band() const { return band_; }
  QString name() const { return name_; }
  // The item's rect in scene millimetres.
  QRectF sceneRectMm() const { return QRectF(pos(), rect().size()); }

protected:
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
  QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
  bool onHandle(QPointF local) const;

  DesignScene &scene_;
  int band_;
  QString name_;
  ReportItem item_;
  bool resizing_ = false;
  QPointF pressPos_;
};

// The bands and items of a template, stacked as the layout prints them.
class DesignScene : public QGraphicsScene {
  Q_OBJECT
public:
  explicit DesignScene(QObject *parent = nullptr);

  void build(const ReportTemplate &report, const QStringList &selectedItems, int selectedBand);
  // The band whose body (or caption) holds a scene point; -1 for none.
  int bandAt(QPointF scenePos) const;
  QRectF bandBody(int band) const { return bodies_.value(band); }
  int selectedBand() const { return selectedBand_; }
  void setSelectedBand(int band);
  QList<ItemGraphic *> selectedGraphics() const;

  bool snapToGrid = true;
  double grid = 1.0;
  double snap(double value) const { return snapToGrid ? std::round(value / grid) * grid : value; }

signals:
  // After a drag with the mouse: the selected items have new places.
  void itemsDragged();
  void itemResized(const QString &name, const QSizeF &size);
  void fieldDropped(const QString &pipeline, const QString &field, QPointF scenePos);
  void bandClicked(int band);

protected:
  void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
  void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
  void dropEvent(QGraphicsSceneDragDropEvent *event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
  friend class ItemGraphic;
  QVector<QRectF> bodies_;
  QVector<QGraphicsRectItem *> bandGraphics_;
  int selectedBand_ = -1;
};

} // namespace quenda::reports
