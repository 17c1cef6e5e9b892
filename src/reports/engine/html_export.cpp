// The HTML export: one file, styles inline, pictures as data URIs.
#include "reports/engine/item_drawing.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace quenda::reports {

namespace {

// Formats millimetres with two decimals and the unit; 3.5 gives "3.50mm". Every position and size
// written goes through it.
QString mm(double value) { return QString::number(value, 'f', 2) + QLatin1String("mm"); }

// Opaque colours give the #rrggbb name. Any other alpha gives rgba() with alpha as a fraction from
// 0 to 1, so transparency carries over to the browser.
QString cssColor(const QColor &color) {
  return color.alpha() == 255 ? color.name() : QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QString fontCss(const ItemStyle &s) {
  // The family sits in single quotes inside a double-quoted style attribute, so its single quotes
  // are dropped and the rest is HTML-escaped.
  QString css = QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;color:%3;")
                    .arg(QString(s.fontFamily).remove(QLatin1Char('\'')).toHtmlEscaped())
                    .arg(s.fontSize)
                    .arg(cssColor(s.color));
  if (s.bold) css += QLatin1String("font-weight:bold;");
  if (s.italic) css += QLatin1String("font-style:italic;");
  if (s.underline) css += QLatin1String("text-decoration:underline;");
  // Only the horizontal bits decide text-align. Right wins over centre and centre over justify;
  // anything else is left.
  const Qt::Alignment h = s.alignment & Qt::AlignHorizontal_Mask;
  css += QLatin1String(h & Qt::AlignRight     ? "text-align:right;"
                       : h & Qt::AlignHCenter ? "text-align:center;"
                       : h & Qt::AlignJustify ? "text-align:justify;"
                                              : "text-align:left;");
  return css;
}

QString borderCss(const ItemStyle &s) {
  QString css;
  // All chosen sides share one rule. Widths under 0.1 mm are raised to 0.1 mm, as the painter's
  // pen does.
  const QString line = QStringLiteral("%1 solid %2;").arg(mm(std::max(0.1, s.borderWidth)), cssColor(s.borderColor));
  if (s.borders & BorderLeft) css += QLatin1String("border-left:") + line;
  if (s.borders & BorderTop) css += QLatin1String("border-top:") + line;
  if (s.borders & BorderRight) css += QLatin1String("border-right:") + line;
  if (s.borders & BorderBottom) css += QLatin1String("border-bottom:") + line;
  // An invalid or fully transparent background writes nothing, so the page's white shows through.
  if (s.background.isValid() && s.background.alpha() > 0) css += QLatin1String("background:") + cssColor(s.background) + QLatin1Char(';');
  return css;
}

QString box(const QRectF &r) {
  return QStringLiteral("left:%1;top:%2;width:%3;height:%4;").arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

class HtmlWriter {
public:
  explicit HtmlWriter(const LaidOutReport &report) : report_(report) {}

  void item(QString &html, const DrawItem &d, double dy) {
    // dy shifts every item vertically; it is negative when the single-sheet layout pulls a page's
    // content up.
    const ItemStyle &s = report_.styles.at(d.style);
    const QRectF r = d.rect.translated(0, dy);
    switch (d.kind) {
    case DrawItem::Kind::Text: {
      const Qt::Alignment v = s.alignment & Qt::AlignVertical_Mask;
      QString css = box(r) + fontCss(s) + borderCss(s);
      // border-box keeps padding and borders inside the laid-out rect. The side padding is the
      // same inset the painter leaves.
      css += QStringLiteral("padding:0 %1;box-sizing:border-box;").arg(mm(kTextInset));
      const bool lines = d.flags & DrawItem::Lines;
      // Pre-broken text keeps the layout's breaks and line height, so each line sits where the
      // paginator counted it.
      if (lines) css += QStringLiteral("line-height:%1;white-space:pre;").arg(mm(d.lineHeight));
      else css += QLatin1String(s.wordWrap ? "white-space:pre-wrap;" : "white-space:pre;");
      // Vertical alignment other than top uses a flex column. Pre-broken lines always start at the
      // top, as the painter draws them.
      if (!lines && !(v & Qt::AlignTop))
        css += QLatin1String("display:flex;flex-direction:column;justify-content:") +
               QLatin1String(v & Qt::AlignBottom ? "flex-end;" : "center;");
      html += QStringLiteral("<div class=\"i\" style=\"%1\">%2</div>\n").arg(css, d.text.toHtmlEscaped());
      break;
    }
    case DrawItem::Kind::Line: {
      const QRectF n = r.normalized();
      const double width = std::max(0.1, s.borderWidth);
      // A 1x1 svg anchored at the rect's top-left with visible overflow. The line runs to
      // width,height, which may be negative for a line drawn up or left.
      html += QStringLiteral("<svg class=\"i\" style=\"left:%1;top:%2;overflow:visible\" width=\"1\" height=\"1\">"
                             "<line x1=\"0\" y1=\"0\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/></svg>\n")
                  .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), cssColor(s.borderColor), mm(width));
      Q_UNUSED(n);
      break;
    }
    case DrawItem::Kind::Rect:
    case DrawItem::Kind::Ellipse: {
      QString css = box(r) + borderCss(s) + QLatin1String("box-sizing:border-box;");
      if (d.kind == DrawItem::Kind::Ellipse) css += QLatin1String("border-radius:50%;");
      html += QStringLiteral("<div class=\"i\" style=\"%1\"></div>\n").arg(css);
      break;
    }
    case DrawItem::Kind::Image:
      // An out-of-range image index draws nothing. object-fit:contain keeps the picture's aspect
      // ratio inside the box.
      if (d.image >= 0 && d.image < report_.images.size())
        html += QStringLiteral("<img class=\"i\" style=\"%1object-fit:contain;\" src=\"%2\" alt=\"\">\n").arg(box(r), dataUri(d.image));
      break;
    case DrawItem::Kind::CheckBox:
      // A line-height equal to the box height centres the symbol vertically; the Checked flag
      // picks the ticked or empty one.
      html += QStringLiteral("<div class=\"i\" style=\"%1%2text-align:center;line-height:%3\">%4</div>\n")
                  .arg(box(r), fontCss(s), mm(r.height()), d.flags & DrawItem::Checked ? QStringLiteral("&#9745;") : QStringLiteral("&#9744;"));
      break;
    }
  }

private:
  QString dataUri(int index) {
    // Each image index is encoded once per writer and the stored URI is reused for later items.
    if (auto it = uris_.find(index); it != uris_.end()) return *it;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    report_.images.at(index).save(&buffer, "PNG");
    return uris_[index] = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  }

  const LaidOutReport &report_;
  QHash<int, QString> uris_;
};

} // namespace

void exportHtml(const LaidOutReport &report, const QString &path, HtmlLayout layout, const QString &title) {
  HtmlWriter writer(report);
  const QSizeF size = report.page.size;
  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
                     "body{background:#808080;margin:0;padding:8mm 0;}\n"
                     ".page{position:relative;background:#fff;margin:0 auto 8mm auto;width:%2;overflow:hidden;"
                     "box-shadow:0 0 2mm rgba(0,0,0,.5);page-break-after:always;}\n"
                     ".i{position:absolute;margin:0;overflow:hidden;}\n"
                     "@media print{body{background:none;padding:0}.page{margin:0;box-shadow:none}}\n"
                     "</style></head><body>\n")
                     .arg(title.toHtmlEscaped(), mm(size.width()));
  // With no pages, a paragraph carries the no-records text. The single-sheet branch still writes
  // one page div, only as tall as the bottom margin.
  if (report.pageCount() == 0) html += QStringLiteral("<p>%1</p>\n").arg(noRecordsText().toHtmlEscaped());
  if (layout == HtmlLayout::Pages) {
    for (const Page &page : report.pages) {
      html += QStringLiteral("<div class=\"page\" style=\"height:%1\">\n").arg(mm(size.height()));
      for (const DrawItem &d : page.items) writer.item(html, d, 0);
      html += QLatin1String("</div>\n");
    }
  } else {
    // One sheet: each page's content moved up to follow the previous page's; page headers only
    // on the first page and page footers only on the last.
    QString body;
    double offset = 0;
    const int last = report.pageCount() - 1;
    for (int n = 0; n <= last; ++n) {
      const Page &page = report.pages[size_t(n)];
      // top starts at the page height and bottom at 0. A page with nothing shown therefore keeps
      // bottom <= top and is skipped.
      double top = size.height(), bottom = 0;
      auto shown = [&](const DrawItem &d) {
        return !(d.band == BandType::PageHeader && n > 0) && !(d.band == BandType::PageFooter && n < last);
      };
      for (const DrawItem &d : page.items)
        if (shown(d)) {
          top = std::min(top, d.rect.normalized().top());
          bottom = std::max(bottom, d.rect.normalized().bottom());
        }
      if (bottom <= top) continue;
      // Page 0 keeps its positions, and each later page moves up so its topmost shown item starts
      // where earlier content ended. For example, content ending at 250 mm and a first item at 25
      // mm give dy 225. If that page's lowest item ends at 260 mm, offset becomes 485.
      const double dy = (n == 0 ? 0 : offset - top);
      for (const DrawItem &d : page.items)
        if (shown(d)) writer.item(body, d, dy);
      offset = bottom + dy;
    }
    // Items go into body first because the sheet height, the final offset plus the bottom margin,
    // is known only after the loop.
    html += QStringLiteral("<div class=\"page\" style=\"height:%1\">\n").arg(mm(offset + report.page.margins.bottom())) + body +
            QLatin1String("</div>\n");
  }
  html += QLatin1String("</body></html>\n");
  // QSaveFile replaces the target only on commit, so a failed write leaves the old file. Any
  // failure throws ReportError with Qt's error text.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit())
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
}

} // namespace quenda::reports
