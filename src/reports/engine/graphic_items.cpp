// The item types that draw shapes and pictures: lines, rectangles and ellipses, images, check
// boxes, and the sub-report that prints a nested template.
#include "db/field.h"
#include "reports/engine/item_drawing.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_expression.h"
#include "reports/engine/template_xml.h"
#include <QBuffer>
#include <QImageReader>

namespace quenda::reports {

// The text item types are registered before the graphic ones by registerBuiltInItemTypes.
void registerTextItemTypes(ItemRegistry &registry);

namespace {

// Property keys shared by the image, check box and sub-report types.
const QString kPipeline = QStringLiteral("pipeline");
const QString kField = QStringLiteral("field");
const QString kExpression = QStringLiteral("expression");

// Draws the same shape for every record.
class ShapeRenderer : public ItemRenderer {
public:
  // Holds a reference to the item, so the item must outlive the renderer. The rect is fixed at
  // prepare time.
  ShapeRenderer(const ReportItem &item, DrawItem::Kind kind, int style, QRectF rect)
      : item_(item), kind_(kind), style_(style), rect_(rect) {}
  // addShape gives back the new DrawItem, and its rect is replaced with the one computed at
  // prepare time.
  void render(BandContent &out) override { addShape(out, item_, kind_, style_).rect = rect_; }

private:
  const ReportItem &item_;
  DrawItem::Kind kind_;
  int style_;
  QRectF rect_;
};

class LineType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Line"); }
  QVariantMap defaultProps() const override { return {{QStringLiteral("direction"), QStringLiteral("Horizontal")}}; }
  QSizeF defaultSize() const override { return {50, 1}; }
  QString designText(const ReportItem &) const override { return {}; }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    // A line runs from the rect's first corner to its second; horizontal and vertical lines
    // sit in the middle of their frame.
    const QString direction = item.prop(QStringLiteral("direction"));
    const QRectF r = item.rect;
    QRectF line;
    // A line is stored as a rect from its start to its end. For r = (0,0,10,4), Horizontal gives
    // (0,2,10,0) and Vertical gives (5,0,0,4). Diagonal runs from top-left to bottom-right.
    // DiagonalUp runs from bottom-left to top-right, which gives a negative height. An empty
    // direction means Horizontal.
    if (direction.isEmpty() || direction.compare(QLatin1String("Horizontal"), Qt::CaseInsensitive) == 0)
      line = QRectF(r.left(), r.center().y(), r.width(), 0);
    else if (direction.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0)
      line = QRectF(r.center().x(), r.top(), 0, r.height());
    else if (direction.compare(QLatin1String("Diagonal"), Qt::CaseInsensitive) == 0)
      line = r;
    else if (direction.compare(QLatin1String("DiagonalUp"), Qt::CaseInsensitive) == 0)
      line = QRectF(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
    else
      throw ReportError(QStringLiteral("Unknown line direction \"%1\".").arg(direction));
    // An unknown direction has already thrown here at prepare time, before any record is drawn.
    return std::make_unique<ShapeRenderer>(item, DrawItem::Kind::Line, context.style(item.style), line);
  }
};

class ShapeType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Shape"); }
  QVariantMap defaultProps() const override { return {{QStringLiteral("shape"), QStringLiteral("Rectangle")}}; }
  QSizeF defaultSize() const override { return {30, 10}; }
  void initItem(ReportItem &item) const override {
    // The base defaults are applied first, then the shape's borders are set on all four sides.
    ItemType::initItem(item);
    item.style.borders = BorderAll;
  }
  QString designText(const ReportItem &) const override { return {}; }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    const QString shape = item.prop(QStringLiteral("shape"));
    DrawItem::Kind kind;
    // An empty shape name means Rectangle.
    if (shape.isEmpty() || shape.compare(QLatin1String("Rectangle"), Qt::CaseInsensitive) == 0) kind = DrawItem::Kind::Rect;
    else if (shape.compare(QLatin1String("Ellipse"), Qt::CaseInsensitive) == 0) kind = DrawItem::Kind::Ellipse;
    else throw ReportError(QStringLiteral("Unknown shape \"%1\".").arg(shape));
    return std::make_unique<ShapeRenderer>(item, kind, context.style(item.style), item.rect);
  }
};

// QImageReader detects the format from the bytes. A null result throws with the reader's own error
// text.
QImage decodeImage(const QByteArray &data) {
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer);
  QImage image = reader.read();
  if (image.isNull()) throw ReportError(QStringLiteral("The picture cannot be decoded (%1).").arg(reader.errorString()));
  return image;
}

// Draws a picture embedded in the template, or one from a binary field of each record.
class ImageRenderer : public ItemRenderer {
public:
  ImageRenderer(const ReportItem &item, PrepareContext &context, int style, int embedded, const db::Field *field)
      : item_(item), context_(context), style_(style), embedded_(embedded), field_(field) {}
  void render(BandContent &out) override {
    // embedded_ is the context's image index for an embedded picture, or -1 when the picture comes
    // from a field.
    int image = embedded_;
    if (field_) {
      const QByteArray data = field_->value().toByteArray();
      // An empty field value draws nothing for that record.
      if (data.isEmpty()) return;
      // The picture is decoded and handed to the context only when the bytes differ from the
      // previous record's, so a run of records with the same picture decodes it once.
      if (data != lastData_) {
        lastData_ = data;
        lastImage_ = context_.image(decodeImage(data));
      }
      image = lastImage_;
    }
    addShape(out, item_, DrawItem::Kind::Image, style_).image = image;
  }

private:
  const ReportItem &item_;
  PrepareContext &context_;
  int style_;
  int embedded_;
  const db::Field *field_;
  QByteArray lastData_;
  int lastImage_ = -1;
};

class ImageType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Image"); }
  QVariantMap defaultProps() const override {
    return {{kPipeline, QString()}, {kField, QString()}, {QStringLiteral("data"), QByteArray()}};
  }
  QSizeF defaultSize() const override { return {30, 20}; }
  QString designText(const ReportItem &item) const override {
    return item.prop(kField).isEmpty() ? QStringLiteral("(picture)") : item.prop(kField);
  }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    const int style = context.style(item.style);
    // A field, when one is named, is used instead of any embedded data.
    if (!item.prop(kField).trimmed().isEmpty())
      return std::make_unique<ImageRenderer>(item, context, style, -1, itemField(item, context));
    const QByteArray data = item.props.value(QStringLiteral("data")).toByteArray();
    if (data.isEmpty()) throw ReportError(QStringLiteral("The image has no picture and no field."));
    // An embedded picture is decoded once at prepare time, and bad data makes prepare throw.
    return std::make_unique<ImageRenderer>(item, context, style, context.image(decodeImage(data)), nullptr);
  }
};

// A box, ticked when a logical field or expression is true.
class CheckBoxRenderer : public ItemRenderer {
public:
  CheckBoxRenderer(const ReportItem &item, int style, const db::Field *field, BoundExpression expression)
      : item_(item), style_(style), field_(field), expression_(std::move(expression)) {}
  void render(BandContent &out) override {
    DrawItem &d = addShape(out, item_, DrawItem::Kind::CheckBox, style_);
    if (checked()) d.flags |= DrawItem::Checked;
  }
  // The checked state is evaluated again on each call, from the current record.
  std::optional<QVariant> value() override { return checked(); }
  QString valueText() override { return checked() ? QStringLiteral("True") : QStringLiteral("False"); }

private:
  bool checked() const {
    const QVariant v = field_ ? expressionValue(*field_) : expression_.evaluate();
    // A null value counts as unchecked, and any other value is converted with QVariant::toBool.
    return !v.isNull() && v.toBool();
  }
  const ReportItem &item_;
  int style_;
  const db::Field *field_;
  BoundExpression expression_;
};

class CheckBoxType : public ItemType {
public:
  QString name() const override { return QStringLiteral("CheckBox"); }
  QVariantMap defaultProps() const override {
    return {{kPipeline, QString()}, {kField, QString()}, {kExpression, QString()}, {QStringLiteral("heading"), QString()}};
  }
  QSizeF defaultSize() const override { return {4, 4}; }
  QString designText(const ReportItem &) const override { return {}; }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    const int style = context.style(item.style);
    // A named field takes precedence over the expression, which is then left empty.
    if (!item.prop(kField).trimmed().isEmpty())
      return std::make_unique<CheckBoxRenderer>(item, style, itemField(item, context), BoundExpression());
    if (item.prop(kExpression).trimmed().isEmpty()) throw ReportError(QStringLiteral("The check box has no field and no expression."));
    return std::make_unique<CheckBoxRenderer>(item, style, nullptr, context.expression(item.prop(kExpression)));
  }
};

// Prints a nested template over a detail pipeline after the band that holds it.
class SubReportRenderer : public ItemRenderer {
public:
  SubReportRenderer(ReportTemplate report, const QString &pipeline, double left) : report_(std::move(report)) {
    // request_.report points at this object's own report_, so the renderer must stay where it was
    // built.
    request_.report = &report_;
    request_.pipeline = pipeline;
    request_.left = left;
  }
  // Draws nothing in the band. Its only output is the request from subReport().
  void render(BandContent &) override {}
  const SubReportRequest *subReport() const override { return &request_; }

private:
  ReportTemplate report_;
  SubReportRequest request_;
};

class SubReportType : public ItemType {
public:
  QString name() const override { return QStringLiteral("SubReport"); }
  QVariantMap defaultProps() const override { return {{kPipeline, QString()}, {QStringLiteral("template"), QByteArray()}}; }
  QSizeF defaultSize() const override { return {100, 6}; }
  QString designText(const ReportItem &item) const override { return QStringLiteral("Sub-report [%1]").arg(item.prop(kPipeline)); }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &) const override {
    const QString pipeline = item.prop(kPipeline).trimmed();
    if (pipeline.isEmpty()) throw ReportError(QStringLiteral("The sub-report has no pipeline."));
    const QByteArray blob = item.props.value(QStringLiteral("template")).toByteArray();
    if (blob.isEmpty()) throw ReportError(QStringLiteral("The sub-report has no template."));
    ReportTemplate nested = loadTemplate(blob);
    // The item's pipeline replaces any pipeline stored in the nested template, and the item's left
    // edge is passed on as the request's left.
    nested.pipeline = pipeline;
    return std::make_unique<SubReportRenderer>(std::move(nested), pipeline, item.rect.left());
  }
};

} // namespace

void registerBuiltInItemTypes(ItemRegistry &registry) {
  // The text types go in first, then the five graphic types.
  registerTextItemTypes(registry);
  registry.add(std::make_shared<LineType>());
  registry.add(std::make_shared<ShapeType>());
  registry.add(std::make_shared<ImageType>());
  registry.add(std::make_shared<CheckBoxType>());
  registry.add(std::make_shared<SubReportType>());
}

} // namespace quenda::reports
