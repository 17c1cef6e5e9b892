/*
 * Implements band-type naming and the lookups over a report template. One table gives each
 * BandType its stored name and its caption, so naming, parsing and listing band types all follow
 * that table. The template helpers find bands by type plus a case-insensitive group or pipeline
 * key. A band with an empty pipeline falls back to the report's, and sortBands puts the bands in
 * layout order.
 */
#include "reports/engine/report_template.h"
#include <algorithm>

namespace quenda::reports {

namespace {
struct BandName {
  BandType type;
  const char *name;
  const char *caption;
};
// allBandTypes returns bands in this order, and the name column is what saved templates hold:
// bandTypeName writes it and parseBandType reads it.
constexpr BandName kBandNames[] = {
    {BandType::Title, "Title", "Title"},
    {BandType::PageHeader, "PageHeader", "Page Header"},
    {BandType::ColumnHeader, "ColumnHeader", "Column Header"},
    {BandType::GroupHeader, "GroupHeader", "Group Header"},
    {BandType::Detail, "Detail", "Detail"},
    {BandType::SubDetailHeader, "SubDetailHeader", "Sub-Detail Header"},
    {BandType::SubDetail, "SubDetail", "Sub-Detail"},
    {BandType::SubDetailFooter, "SubDetailFooter", "Sub-Detail Footer"},
    {BandType::GroupFooter, "GroupFooter", "Group Footer"},
    {BandType::Summary, "Summary", "Summary"},
    {BandType::PageFooter, "PageFooter", "Page Footer"},
};
} // namespace

QString bandTypeName(BandType type) {
  for (const auto &b : kBandNames)
    if (b.type == type) return QString::fromLatin1(b.name);
  return {};
}

// The match ignores case, so "detail" gives Detail; captions such as "Page Header" are not
// accepted.
std::optional<BandType> parseBandType(const QString &name) {
  for (const auto &b : kBandNames)
    if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) return b.type;
  return std::nullopt;
}

QVector<BandType> allBandTypes() {
  QVector<BandType> types;
  for (const auto &b : kBandNames) types << b.type;
  return types;
}

QRectF PageSetup::printable() const {
  // Letter with the default 6.35 mm margins gives a 203.2 x 266.7 mm rectangle at (6.35, 6.35).
  return QRectF(QPointF(0, 0), size).marginsRemoved(margins);
}

QFont ItemStyle::font() const {
  QFont f(fontFamily);
  f.setPointSizeF(fontSize > 0 ? fontSize : 10);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  return f;
}

QString Band::caption() const {
  QString text;
  for (const auto &b : kBandNames)
    if (b.type == type) text = QString::fromLatin1(b.caption);
  // Group bands show their group in brackets and sub-detail bands show their pipeline; an empty
  // key shows as " []".
  if (type == BandType::GroupHeader || type == BandType::GroupFooter) return text + QStringLiteral(" [%1]").arg(group);
  if (type == BandType::SubDetailHeader || type == BandType::SubDetail || type == BandType::SubDetailFooter)
    return text + QStringLiteral(" [%1]").arg(pipeline);
  return text;
}

void ReportTemplate::sortBands() {
  // Groups keep the order of their headers; sub-detail pipelines the order they first appear.
  QStringList groups, pipelines;
  for (const Band &b : bands) {
    if (b.type == BandType::GroupHeader && !groups.contains(b.group)) groups << b.group;
    if ((b.type == BandType::SubDetailHeader || b.type == BandType::SubDetail || b.type == BandType::SubDetailFooter) &&
        !pipelines.contains(b.pipeline))
      pipelines << b.pipeline;
  }
  // A footer whose group has no header is appended after all header groups, so it gets the largest
  // index and sorts as the innermost footer.
  for (const Band &b : bands)
    if (b.type == BandType::GroupFooter && !groups.contains(b.group)) groups << b.group;
  // Pairs compare lexicographically, type first. With groups A (outer) and B, the headers rank
  // (3,0) and (3,1). The footers rank B (8,-1) and A (8,0), so footers run inner to outer. All
  // sub-detail bands share first key 5; a SubDetail of the second pipeline ranks (5, 1*3+1) =
  // (5,4), which keeps each pipeline's header, body and footer together.
  auto rank = [&](const Band &b) -> std::pair<int, int> {
    switch (b.type) {
    case BandType::GroupHeader: return {int(b.type), int(groups.indexOf(b.group))};
    case BandType::GroupFooter: return {int(b.type), -int(groups.indexOf(b.group))};
    case BandType::SubDetailHeader:
    case BandType::SubDetail:
    case BandType::SubDetailFooter:
      return {int(BandType::SubDetailHeader), int(pipelines.indexOf(b.pipeline)) * 3 + int(b.type) - int(BandType::SubDetailHeader)};
    default: return {int(b.type), 0};
    }
  };
  std::stable_sort(bands.begin(), bands.end(), [&](const Band &a, const Band &b) { return rank(a) < rank(b); });
}

// For group and sub-detail types, only a band whose key matches case-insensitively counts. For any
// other type the key is ignored and the first band of that type is returned.
const Band *ReportTemplate::findBand(BandType type, const QString &key) const {
  for (const Band &b : bands) {
    if (b.type != type) continue;
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) {
      if (b.group.compare(key, Qt::CaseInsensitive) == 0) return &b;
    } else if (type == BandType::SubDetailHeader || type == BandType::SubDetail || type == BandType::SubDetailFooter) {
      if (b.pipeline.compare(key, Qt::CaseInsensitive) == 0) return &b;
    } else {
      return &b;
    }
  }
  return nullptr;
}

Band *ReportTemplate::findBand(BandType type, const QString &key) {
  return const_cast<Band *>(std::as_const(*this).findBand(type, key));
}

QVector<const Band *> ReportTemplate::groupHeaders(const QString &pipeline) const {
  // An empty argument means the report's pipeline, and headers without their own pipeline count as
  // the report's. Headers come in band order, which is outer to inner only after sortBands.
  const QString wanted = pipeline.isEmpty() ? this->pipeline : pipeline;
  QVector<const Band *> headers;
  for (const Band &b : bands)
    if (b.type == BandType::GroupHeader && pipelineOf(b).compare(wanted, Qt::CaseInsensitive) == 0) headers << &b;
  return headers;
}

QString ReportTemplate::pipelineOf(const Band &band) const {
  return band.pipeline.isEmpty() ? pipeline : band.pipeline;
}

QString ReportTemplate::uniqueItemName(const QString &prefix) const {
  // Counts up from 1 until findItem, which ignores case, finds nothing: with Field1 and field2
  // present, "Field" gives Field3.
  for (int n = 1;; ++n) {
    const QString candidate = prefix + QString::number(n);
    if (!findItem(candidate)) return candidate;
  }
}

const ReportItem *ReportTemplate::findItem(const QString &name) const {
  for (const Band &b : bands)
    for (const ReportItem &item : b.items)
      if (item.name.compare(name, Qt::CaseInsensitive) == 0) return &item;
  return nullptr;
}

} // namespace quenda::reports
