#pragma once
#include "reports/engine/report_template.h"
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>
#include <vector>

namespace quenda::reports {

// One thing drawn on a laid-out page; positions in millimetres from the page's top-left corner.
struct DrawItem {
  enum class Kind : quint8 { Text, Line, Rect, Ellipse, Image, CheckBox };
  enum Flag : quint8 {
    Lines = 1,       // text already broken into lines ('\n'), each lineHeight high
    PageFields = 2,  // text holds %1 (page number) and %2 (page count), filled after layout
    Checked = 4,     // check box
  };
  Kind kind = Kind::Text;
  BandType band = BandType::Detail;
  quint8 flags = 0;
  int style = 0;   // into LaidOutReport::styles
  int image = -1;  // into LaidOutReport::images
  float lineHeight = 0;
  QRectF rect;
  QString text;
};

struct Page {
  std::vector<DrawItem> items;
};

// The result of a layout: pages of drawing items with their shared styles and images.
struct LaidOutReport {
  PageSetup page;
  QVector<ItemStyle> styles;
  QVector<QImage> images;
  std::vector<Page> pages;
  bool noRecords = false;  // the report's pipeline was empty: nothing was laid out
  int firstPageNumber = 1;

  int pageCount() const { return int(pages.size()); }
  // Index of a style, added when new.
  int styleIndex(const ItemStyle &style);
};

// The text for a report whose pipeline has no rows.
QString noRecordsText();

} // namespace quenda::reports
