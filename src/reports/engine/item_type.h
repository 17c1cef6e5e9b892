#pragma once
#include "reports/engine/aggregate.h"
#include "reports/engine/page.h"
#include "reports/engine/report_template.h"
#include <QDateTime>
#include <QSizeF>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace quenda::db {
class Field;
}

namespace quenda::reports {

// What an item type may ask of the report while it prepares an item for a run. Every call
// throws ReportError (or db::expr::ExprError) with a plain message; the engine adds the item's
// name.
class PrepareContext {
public:
  virtual ~PrepareContext() = default;
  // A field of the named pipeline, or when pipeline is empty of the band's pipeline, its
  // masters and then the report's other pipelines (Globals, Options ...).
  virtual const db::Field *field(const QString &pipeline, const QString &name) = 0;
  // An expression over the same fields (and the registered functions).
  virtual BoundExpression expression(const QString &text) = 0;
  // A running total fed with every record of the band's pipeline, reset as scope says.
  virtual const Aggregate *aggregate(AggregateFunction function, const QString &expression, AggregateScope scope) = 0;
  virtual int style(const ItemStyle &style) = 0;
  virtual int image(const QImage &image) = 0;
  // When the report was started (system date and time items show it on every page).
  virtual QDateTime reportTime() const = 0;
};

// The drawing of one band for the current record. Item types add items with rects in band
// coordinates (millimetres from the band's top-left); a stretching item may make its rect
// taller than designed.
struct BandContent {
  std::vector<DrawItem> items;
  double height = 0;
  bool continued = false;  // a heading repeated on a page that continues its group
};

// A nested report printed after the band that holds its item.
struct SubReportRequest {
  const ReportTemplate *report = nullptr;
  QString pipeline;
  double left = 0;  // mm from the band's left edge
};

// One item made ready for a run: draws it for the pipelines' current records.
class ItemRenderer {
public:
  virtual ~ItemRenderer() = default;
  virtual void render(BandContent &out) = 0;
  // The value the item shows for the current record, for the data exports (CSV, XLSX);
  // nullopt for items that show no data.
  virtual std::optional<QVariant> value() { return std::nullopt; }
  // The text the data exports write for that value.
  virtual QString valueText() { return {}; }
  virtual const SubReportRequest *subReport() const { return nullptr; }
};

// A kind of report item. Types register in the ItemRegistry; the engine, the designer and the
// template reader only go through this interface.
class ItemType {
public:
  virtual ~ItemType() = default;
  virtual QString name() const = 0;
  // The properties an item of this type has, with their starting values; the designer's
  // property editor shows them.
  virtual QVariantMap defaultProps() const { return {}; }
  virtual QSizeF defaultSize() const { return {30, 5}; }
  // Sets up a new item (size, props, stretch) before it is placed.
  virtual void initItem(ReportItem &item) const;
  // What the designer writes inside the item's frame.
  virtual QString designText(const ReportItem &item) const;
  // Checks the item and binds it to the data; throws with a plain message for bad settings.
  virtual std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const = 0;
};

} // namespace quenda::reports
