// Exports that draw the laid-out pages: PDF and PNG.
#include "reports/engine/page_painter.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

namespace quenda::reports {

namespace {
QPageSize pageSizeOf(const PageSetup &page) {
  // ExactMatch keeps the layout's own millimetre size instead of snapping to a named paper size.
  return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}
} // namespace

void exportPdf(const LaidOutReport &report, const QString &path, const QString &title) {
  QPdfWriter writer(path);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Quenda"));
  writer.setPageSize(pageSizeOf(report.page));
  // Zero margins because layout positions are already measured from the paper's corner.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  writer.setResolution(1200);
  QPainter painter;
  if (!painter.begin(&writer)) throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(path));
  const double scale = pixelsPerMm(writer);
  for (int n = 0; n < report.pageCount(); ++n) {
    // Each page after the first starts a new PDF page.
    if (n > 0) writer.newPage();
    paintPage(painter, report, n, scale);
  }
  // With no pages the PDF gets one page with the no-records text, 20 mm in from the top-left.
  if (report.pageCount() == 0) painter.drawText(QPointF(scale * 20, scale * 20), noRecordsText());
  if (!painter.end()) throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(path));
}

QStringList exportPng(const LaidOutReport &report, const QString &path, int dpi) {
  const QFileInfo info(path);
  const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
  const double scale = dpi / 25.4;
  // Pixel size is rounded to nearest. An A4 width of 210 mm at 96 dpi is 793.7, which gives 794
  // pixels.
  const QSize size(int(report.page.size.width() * scale + 0.5), int(report.page.size.height() * scale + 0.5));
  QStringList files;
  for (int n = 0; n < report.pageCount(); ++n) {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    {
      // The painter is scoped so it finishes before the image is saved.
      QPainter painter(&image);
      paintPage(painter, report, n, scale);
    }
    // Files are numbered from 1 beside the given path, so out/report.png gives out/report_1.png.
    // With no pages nothing is written and the list is empty.
    const QString file = QStringLiteral("%1_%2.png").arg(stem).arg(n + 1);
    if (!image.save(file, "PNG")) throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(file));
    files << file;
  }
  return files;
}

} // namespace quenda::reports
