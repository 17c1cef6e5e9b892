#include "reports/engine/text_measure.h"
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace quenda::reports {

namespace {
constexpr double kDpi = 1200;
constexpr double kMmPerPixel = 25.4 / kDpi;

const QPaintDevice *measureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    return image;
  }();
  return &device;
}
} // namespace

double lineHeightMm(const QFont &font) {
  return QFontMetricsF(font, measureDevice()).lineSpacing() * kMmPerPixel;
}

double textWidthMm(const QFont &font, const QString &text) {
  return QFontMetricsF(font, measureDevice()).horizontalAdvance(text) * kMmPerPixel;
}

QStringList wrapText(const QString &text, const QFont &font, double widthMm) {
  QStringList lines;
  const double width = std::max(1.0, widthMm / kMmPerPixel);
  QString normalized = text;
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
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
  const QFontMetricsF metrics(font, measureDevice());
  const double width = std::max(1.0, widthMm / kMmPerPixel);
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString &line : lines)
    if (metrics.horizontalAdvance(line) > width) line = metrics.elidedText(line, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

} // namespace quenda::reports
