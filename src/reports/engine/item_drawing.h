#pragma once
#include "reports/engine/item_type.h"

namespace quenda::reports {

// Horizontal room kept free inside a text item's frame, on each side, in millimetres.
constexpr double kTextInset = 0.4;

// Adds a text item: stretching items are broken into lines and grow to hold them; texts that
// neither stretch nor wrap end in an ellipsis where their frame ends.
void addText(BandContent &out, const ReportItem &item, int style, const QString &text, quint8 flags = 0);
// Adds a shape-like item of the given kind at the item's designed place.
DrawItem &addShape(BandContent &out, const ReportItem &item, DrawItem::Kind kind, int style);

// The field an item names with its "pipeline" and "field" props; throws when it names none.
const db::Field *itemField(const ReportItem &item, PrepareContext &context);

} // namespace quenda::reports
