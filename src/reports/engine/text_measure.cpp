/*
 * Measures and breaks text in millimetres for report layout, always against one off-screen 1200
 * dpi image rather than the device the pages are later drawn on. Per-font metrics live in a
 * per-thread cache, so each font's QFontMetricsF is built once and its Latin-1 advances are
 * remembered as they are met. lineHeightMm and textWidthMm convert those pixel values to
 * millimetres, wrapText lays out each paragraph with QTextLayout, and elideText tries a cheap sum
 * of cached advances before asking Qt to elide.
 */
#include "reports/engine/text_measure.h"
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <array>
#include <memory>
#include <vector>

namespace quenda::reports {

namespace {
constexpr double kDpi = 1200;
// One pixel is 25.4 / 1200 ≈ 0.0212 mm, so a 50 mm width becomes about 2362 pixels.
constexpr double kMmPerPixel = 25.4 / kDpi;

const QPaintDevice *measureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    // 1200 dots per inch is about 47244 dots per metre; the metrics follow this resolution, not
    // the image's one-pixel size.
    image.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    return image;
  }();
  return &device;
}

// A font's metrics, with the advances of its Latin-1 characters measured once.
struct FontMeasure {
  explicit FontMeasure(const QFont &font) : metrics(font, measureDevice()) { latin.fill(-1); }
  // Whether the text surely fits: the sum of its characters' own advances, with room for
  // what kerning may add, is within width. False also when that cannot be told cheaply.
  bool surelyFits(const QString &text, double width) {
    double sum = 0;
    for (const QChar c : text) {
      // Characters outside Latin-1 have no cache slot, so such text is never reported as surely
      // fitting and takes the slower path.
      if (c.unicode() >= latin.size()) return false;
      double &advance = latin[c.unicode()];
      // -1 marks an advance not yet measured, so each character is measured at most once per font.
      if (advance < 0) advance = metrics.horizontalAdvance(c);
      sum += advance;
    }
    // The 3% margin covers what kerning may add, which the per-character sum ignores.
    return sum <= width * 0.97;
  }
  QFontMetricsF metrics;
  std::array<double, 256> latin;
};

// Kept by font: a layout measures thousands of texts in a handful of fonts.
FontMeasure &measureOf(const QFont &font) {
  // Entries are unique_ptr so references already returned stay valid when the vector grows; the
  // cache is searched linearly and never pruned.
  thread_local std::vector<std::pair<QFont, std::unique_ptr<FontMeasure>>> cache;
  for (auto &[known, measure] : cache)
    if (known == font) return *measure;
  cache.emplace_back(font, std::make_unique<FontMeasure>(font));
  return *cache.back().second;
}
} // namespace

double lineHeightMm(const QFont &font) {
  return measureOf(font).metrics.lineSpacing() * kMmPerPixel;
}

double textWidthMm(const QFont &font, const QString &text) {
  return measureOf(font).metrics.horizontalAdvance(text) * kMmPerPixel;
}

QStringList wrapText(const QString &text, const QFont &font, double widthMm) {
  QStringList lines;
  const double width = std::max(1.0, widthMm / kMmPerPixel);
  QString normalized = text;
  // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives the lines "a" and "b" with no empty
  // line between.
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
    // An empty paragraph still yields an empty line, so blank lines in the text are kept.
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font, const_cast<QPaintDevice *>(measureDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString piece = paragraph.mid(line.textStart(), line.textLength());
      while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
      lines << piece;
    }
    layout.endLayout();
  }
  return lines;
}

QString elideText(const QString &text, const QFont &font, double widthMm) {
  FontMeasure &measure = measureOf(font);
  const double width = std::max(1.0, widthMm / kMmPerPixel);
  // Fast path: a single line whose cached sum surely fits is returned without any elision work.
  if (!text.contains(QLatin1Char('\n')) && measure.surelyFits(text, width)) return text;
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString &line : lines)
    if (measure.metrics.horizontalAdvance(line) > width) line = measure.metrics.elidedText(line, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

} // namespace quenda::reports
