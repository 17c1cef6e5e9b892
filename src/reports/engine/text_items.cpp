// The item types that print text: static text, data fields, expressions (with totals), memos
// and system values.
#include "db/field.h"
#include "reports/engine/item_drawing.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_expression.h"

namespace quenda::reports {

namespace {

// Keys of the items' prop maps; each type reads in prepare the same spellings it writes in
// defaultProps.
const QString kText = QStringLiteral("text");
const QString kPipeline = QStringLiteral("pipeline");
const QString kField = QStringLiteral("field");
const QString kFormat = QStringLiteral("format");
const QString kExpression = QStringLiteral("expression");
const QString kAggregate = QStringLiteral("aggregate");
const QString kScope = QStringLiteral("scope");
const QString kValue = QStringLiteral("value");
const QString kHeading = QStringLiteral("heading");  // the column heading of the data exports

// Draws a fixed text.
class FixedTextRenderer : public ItemRenderer {
public:
  // flags is passed to addText unchanged; only SystemType's page values set it, to
  // DrawItem::PageFields.
  FixedTextRenderer(const ReportItem &item, int style, QString text, quint8 flags = 0)
      : item_(item), style_(style), text_(std::move(text)), flags_(flags) {}
  void render(BandContent &out) override { addText(out, item_, style_, text_, flags_); }

private:
  // A reference member: the ReportItem must outlive the renderer.
  const ReportItem &item_;
  int style_;
  QString text_;
  quint8 flags_;
};

// Marks a heading repeated on a page that continues its group; prints nothing the first time.
class ContinuedRenderer : public ItemRenderer {
public:
  ContinuedRenderer(const ReportItem &item, int style, QString text) : item_(item), style_(style), text_(std::move(text)) {}
  // addText is still called when out.continued is false, only with an empty string.
  void render(BandContent &out) override { addText(out, item_, style_, out.continued ? text_ : QString()); }

private:
  const ReportItem &item_;
  int style_;
  QString text_;
};

class TextType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Text"); }
  QVariantMap defaultProps() const override { return {{kText, QStringLiteral("Text")}}; }
  QString designText(const ReportItem &item) const override { return item.prop(kText); }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    // context.style turns the item's style into the int the renderer later passes to addText.
    return std::make_unique<FixedTextRenderer>(item, context.style(item.style), item.prop(kText));
  }
};

// Prints a field of the current record, shaped by the item's format or the field's own.
class FieldRenderer : public ItemRenderer {
public:
  // The format is read once here; props changed after prepare do not reach this renderer.
  FieldRenderer(const ReportItem &item, int style, const db::Field *field)
      : item_(item), style_(style), field_(field), format_(item.prop(kFormat)) {}
  void render(BandContent &out) override { addText(out, item_, style_, valueText()); }
  // The field is read at each call rather than once at prepare time.
  std::optional<QVariant> value() override { return expressionValue(*field_); }
  QString valueText() override {
    // With an empty format the field's own displayText is used; otherwise its raw value goes
    // through formatValue with this item's format.
    return format_.isEmpty() ? field_->displayText() : formatValue(field_->value(), format_);
  }

private:
  const ReportItem &item_;
  int style_;
  const db::Field *field_;
  QString format_;
};

class FieldType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Field"); }
  QVariantMap defaultProps() const override {
    return {{kPipeline, QString()}, {kField, QString()}, {kFormat, QString()}, {kHeading, QString()}};
  }
  // Pipeline "orders" and field "total" give "orders.total"; an empty pipeline gives just "total".
  QString designText(const ReportItem &item) const override {
    const QString pipeline = item.prop(kPipeline);
    return (pipeline.isEmpty() ? QString() : pipeline + QLatin1Char('.')) + item.prop(kField);
  }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    // itemField resolves the pipeline and field props against the context; the renderer keeps only
    // the pointer it returns.
    return std::make_unique<FieldRenderer>(item, context.style(item.style), itemField(item, context));
  }
};

// Prints an expression, or a running total of one.
class ExpressionRenderer : public ItemRenderer {
public:
  ExpressionRenderer(const ReportItem &item, int style, BoundExpression expression, const Aggregate *total)
      : item_(item), style_(style), expression_(std::move(expression)), total_(total), format_(item.prop(kFormat)) {}
  void render(BandContent &out) override { addText(out, item_, style_, valueText()); }
  // With a total the aggregate's result is returned and expression_ is never evaluated; otherwise
  // the bound expression is evaluated on each call.
  std::optional<QVariant> value() override { return total_ ? total_->result() : expression_.evaluate(); }
  QString valueText() override { return formatValue(*value(), format_); }

private:
  const ReportItem &item_;
  int style_;
  BoundExpression expression_;
  const Aggregate *total_;
  QString format_;
};

class ExpressionType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Expression"); }
  QVariantMap defaultProps() const override {
    return {{kExpression, QString()}, {kFormat, QString()}, {kAggregate, QStringLiteral("None")},
            {kScope, QStringLiteral("Group")}, {kHeading, QString()}};
  }
  QString designText(const ReportItem &item) const override {
    const QString aggregate = item.prop(kAggregate);
    // An empty aggregate or "None" in any case shows the bare expression; any other name wraps it,
    // so "Sum" and "price" give "Sum(price)".
    if (aggregate.isEmpty() || aggregate.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) return item.prop(kExpression);
    return QStringLiteral("%1(%2)").arg(aggregate, item.prop(kExpression));
  }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    // Checks run in order: aggregate name, then scope, then expression, so a bad scope throws even
    // for a plain expression with no total.
    const auto function = parseAggregateFunction(item.prop(kAggregate));
    if (!function) throw ReportError(QStringLiteral("Unknown total \"%1\".").arg(item.prop(kAggregate)));
    const auto scope = parseAggregateScope(item.prop(kScope));
    if (!scope) throw ReportError(QStringLiteral("Unknown total scope \"%1\".").arg(item.prop(kScope)));
    const QString text = item.prop(kExpression);
    // A plain expression must have non-blank text; it is bound once here through
    // context.expression.
    if (*function == AggregateFunction::None) {
      if (text.trimmed().isEmpty()) throw ReportError(QStringLiteral("The expression is empty."));
      return std::make_unique<ExpressionRenderer>(item, context.style(item.style), context.expression(text), nullptr);
    }
    // Only Count may have a blank expression; any other function throws with a message naming it.
    if (text.trimmed().isEmpty() && *function != AggregateFunction::Count)
      throw ReportError(QStringLiteral("%1 needs an expression.").arg(aggregateFunctionName(*function)));
    // The default BoundExpression goes unused, since a non-null total takes precedence in value().
    return std::make_unique<ExpressionRenderer>(item, context.style(item.style), BoundExpression(),
                                                context.aggregate(*function, text, *scope));
  }
};

// A memo: a field (or a fixed text) that stretches and may split across pages.
class MemoType : public ItemType {
public:
  QString name() const override { return QStringLiteral("Memo"); }
  QVariantMap defaultProps() const override {
    return {{kPipeline, QString()}, {kField, QString()}, {kText, QString()}, {kHeading, QString()}};
  }
  QSizeF defaultSize() const override { return {80, 5}; }
  void initItem(ReportItem &item) const override {
    // Base defaults are applied first and then overridden: a memo stretches, wraps words and
    // aligns to the top left.
    ItemType::initItem(item);
    item.stretch = true;
    item.style.wordWrap = true;
    item.style.alignment = Qt::AlignLeft | Qt::AlignTop;
  }
  QString designText(const ReportItem &item) const override {
    // With no field the fixed text is shown; otherwise the design text is built exactly as a Field
    // item's.
    return item.prop(kField).isEmpty() ? item.prop(kText) : FieldType().designText(item);
  }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    const int style = context.style(item.style);
    // A field prop that is blank after trimming makes the memo a fixed text, drawn as a Text item
    // would be.
    if (item.prop(kField).trimmed().isEmpty()) return std::make_unique<FixedTextRenderer>(item, style, item.prop(kText));
    return std::make_unique<FieldRenderer>(item, style, itemField(item, context));
  }
};

// Page number, page count, "Page n of m", the date and time the report was run, and the mark
// of a heading repeated on a continuation page.
class SystemType : public ItemType {
public:
  QString name() const override { return QStringLiteral("System"); }
  QVariantMap defaultProps() const override { return {{kValue, QStringLiteral("PageNofM")}, {kFormat, QString()}}; }
  QString designText(const ReportItem &item) const override { return QStringLiteral("<%1>").arg(item.prop(kValue)); }
  std::unique_ptr<ItemRenderer> prepare(const ReportItem &item, PrepareContext &context) const override {
    const QString value = item.prop(kValue);
    const QString format = item.prop(kFormat);
    const int style = context.style(item.style);
    // Page values keep their %1 and %2 placeholders in the text and carry the PageFields flag;
    // this renderer never fills them. A non-empty format replaces the default text entirely.
    auto paged = [&](const char *fallback) {
      return std::make_unique<FixedTextRenderer>(item, style, format.isEmpty() ? QString::fromLatin1(fallback) : format,
                                                 quint8(DrawItem::PageFields));
    };
    // Names match case-insensitively, and an empty value counts as PageNofM.
    if (value.compare(QLatin1String("PageNumber"), Qt::CaseInsensitive) == 0) return paged("%1");
    if (value.compare(QLatin1String("PageCount"), Qt::CaseInsensitive) == 0) return paged("%2");
    if (value.isEmpty() || value.compare(QLatin1String("PageNofM"), Qt::CaseInsensitive) == 0) return paged("Page %1 of %2");
    if (value.compare(QLatin1String("Continued"), Qt::CaseInsensitive) == 0)
      return std::make_unique<ContinuedRenderer>(item, style, format.isEmpty() ? QStringLiteral("(continued)") : format);
    // The report time is read once here and baked into fixed text, so every page prints the same
    // moment.
    const QDateTime now = context.reportTime();
    if (value.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
      return std::make_unique<FixedTextRenderer>(item, style, formatValue(now.date(), format));
    if (value.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
      return std::make_unique<FixedTextRenderer>(item, style, now.time().toString(format.isEmpty() ? QStringLiteral("HH:mm") : format));
    if (value.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0)
      return std::make_unique<FixedTextRenderer>(item, style, formatValue(now, format));
    // Any other value throws instead of printing nothing.
    throw ReportError(QStringLiteral("Unknown system value \"%1\".").arg(value));
  }
};

} // namespace

// One instance of each of the five types is added; their renderers are made later through prepare.
void registerTextItemTypes(ItemRegistry &registry) {
  registry.add(std::make_shared<TextType>());
  registry.add(std::make_shared<FieldType>());
  registry.add(std::make_shared<ExpressionType>());
  registry.add(std::make_shared<MemoType>());
  registry.add(std::make_shared<SystemType>());
}

} // namespace quenda::reports
