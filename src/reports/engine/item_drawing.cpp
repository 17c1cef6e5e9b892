#include "reports/engine/item_drawing.h"
#include "reports/engine/report_error.h"
#include "reports/engine/text_measure.h"

namespace quenda::reports {

void addText(BandContent &out, const ReportItem &item, int style, const QString &text, quint8 flags) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.style = style;
  d.flags = flags;
  d.rect = item.rect;
  if (item.stretch && !(flags & DrawItem::PageFields)) {
    const QFont font = item.style.font();
    // Nothing to print takes only the designed room (a remarks line left empty).
    const QStringList lines = text.isEmpty() ? QStringList() : wrapText(text, font, item.rect.width() - 2 * kTextInset);
    const double lineHeight = lineHeightMm(font);
    d.flags |= DrawItem::Lines;
    d.lineHeight = float(lineHeight);
    d.text = lines.join(QLatin1Char('\n'));
    d.rect.setHeight(std::max(item.rect.height(), lines.size() * lineHeight));
  } else if (item.style.wordWrap || (flags & DrawItem::PageFields)) {
    d.text = text;
  } else {
    // A text too long for its column ends in an ellipsis instead of running into the next one.
    d.text = elideText(text, item.style.font(), item.rect.width() - 2 * kTextInset);
  }
  out.items.push_back(std::move(d));
}

DrawItem &addShape(BandContent &out, const ReportItem &item, DrawItem::Kind kind, int style) {
  DrawItem d;
  d.kind = kind;
  d.style = style;
  d.rect = item.rect;
  out.items.push_back(std::move(d));
  return out.items.back();
}

const db::Field *itemField(const ReportItem &item, PrepareContext &context) {
  const QString name = item.prop(QStringLiteral("field")).trimmed();
  if (name.isEmpty()) throw ReportError(QStringLiteral("No field is chosen."));
  return context.field(item.prop(QStringLiteral("pipeline")).trimmed(), name);
}

} // namespace quenda::reports
