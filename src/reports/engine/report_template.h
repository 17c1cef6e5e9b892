#pragma once
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace quenda::reports {

// The bands of a report, in the order the designer stacks them and the layout prints them.
enum class BandType {
  Title, PageHeader, ColumnHeader, GroupHeader, Detail, SubDetailHeader, SubDetail,
  SubDetailFooter, GroupFooter, Summary, PageFooter
};
QString bandTypeName(BandType type);
std::optional<BandType> parseBandType(const QString &name);
QVector<BandType> allBandTypes();

// Page size and margins in millimetres; Letter with 6.35 mm margins unless set otherwise.
struct PageSetup {
  QSizeF size{215.9, 279.4};
  QMarginsF margins{6.35, 6.35, 6.35, 6.35};
  bool operator==(const PageSetup &) const = default;
  QRectF printable() const;
};

enum BorderSide { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

// How an item's text, lines and background look. Sizes of lines in millimetres, fonts in points.
struct ItemStyle {
  QString fontFamily = QStringLiteral("Liberation Sans");
  double fontSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = Qt::black;
  QColor background;  // invalid: transparent
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  int borders = 0;  // BorderSide flags
  double borderWidth = 0.2;
  QColor borderColor = Qt::black;
  bool wordWrap = false;

  bool operator==(const ItemStyle &) const = default;
  // The font at its size in points.
  QFont font() const;
};

// One item of a band. Its geometry is in millimetres from the band's top-left corner; what is
// specific to its type lives in props (see the item types).
struct ReportItem {
  QString type;
  QString name;
  QRectF rect;
  ItemStyle style;
  bool stretch = false;  // grows with its content (and the band with it)
  bool shift = false;    // moves down by the growth of stretching items above it
  QVariantMap props;

  bool operator==(const ReportItem &) const = default;
  QString prop(const QString &key) const { return props.value(key).toString(); }
};

// A band. pipeline names the data of sub-detail bands (and of groups over a sub-detail);
// empty means the report's pipeline. Group header and footer share the group name; the header
// holds the grouping expression and the page options.
struct Band {
  BandType type = BandType::Detail;
  QString pipeline;
  QString group;
  QString groupExpression;
  bool newPage = false;       // group header: each group starts on a new page
  bool keepTogether = false;  // group: whole group on one page when it fits; band: never split
  // Group header or sub-detail header: printed again, marked continued, at the top of every
  // page its group or list continues on.
  bool reprint = false;
  double height = 8;
  QVector<ReportItem> items;

  bool operator==(const Band &) const = default;
  // "Detail", "Group Header [Area]", "Sub-Detail [Detail1]" ...
  QString caption() const;
};

struct ReportTemplate {
  static constexpr int kFormatVersion = 1;

  QString name;
  QString pipeline = QStringLiteral("Master");  // drives the detail band
  PageSetup page;
  QVector<Band> bands;

  bool operator==(const ReportTemplate &) const = default;

  // Puts the bands into layout order: group headers outer to inner, their footers inner to
  // outer, sub-detail bands after the detail, each header before its body before its footer.
  void sortBands();
  // The band of a type (and group or pipeline for the bands that have one), or nullptr.
  Band *findBand(BandType type, const QString &key = {});
  const Band *findBand(BandType type, const QString &key = {}) const;
  // Group header bands of a pipeline (empty: the report's), outer to inner.
  QVector<const Band *> groupHeaders(const QString &pipeline) const;
  // The pipeline a band reads (its own, or the report's).
  QString pipelineOf(const Band &band) const;
  // "Field3" for prefix "Field": a name no item of the template uses yet.
  QString uniqueItemName(const QString &prefix) const;
  const ReportItem *findItem(const QString &name) const;
};

} // namespace quenda::reports
