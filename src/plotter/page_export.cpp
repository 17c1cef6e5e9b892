/*
 * Writes plot pages to PDF, SVG or PNG. Each exporter renders the page's command bytes with
 * THP7550 onto a painter over an in-memory device, then passes the finished bytes to writeWhole.
 * QSaveFile writes a temporary file and replaces the target only on commit, so a failed export
 * leaves an earlier file as it was. ExportPage picks one exporter for a format, and
 * PageFileFormatForPath maps a file suffix to one.
 */
#include "plotter/page_export.h"
#include "plotter/page_renderer.h"
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quenda::plotter {

namespace {

// A landscape letter sheet. pageSize turns it into pixels at a resolution: 100 dpi gives 1100 x
// 850.
constexpr double kPageInchesWide = 11.0;
constexpr double kPageInchesHigh = 8.5;

[[noreturn]] void cannotWrite(const QString &path) {
  throw std::runtime_error(QStringLiteral("Cannot write file %1").arg(path).toStdString());
}

void writeWhole(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  // A short write counts as failure and stops before commit, and QSaveFile discards an uncommitted
  // temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) cannotWrite(path);
}

QSize pageSize(int dotsPerInch) {
  return QSize(int(std::lround(kPageInchesWide * dotsPerInch)), int(std::lround(kPageInchesHigh * dotsPerInch)));
}

} // namespace

std::optional<PageFileFormat> PageFileFormatForPath(const QString &path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"pdf") return PageFileFormat::Pdf;
  if (suffix == u"svg") return PageFileFormat::Svg;
  if (suffix == u"png") return PageFileFormat::Png;
  return std::nullopt;
}

void ExportPdf(const QList<QByteArray> &pages, const QString &path) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Quenda"));
    QPainter painter;
    if (!painter.begin(&writer)) cannotWrite(path);
    // The rectangle a printer without a printing offset gets: half an inch left, right and
    // below, an inch on top.
    const int dpiX = writer.logicalDpiX(), dpiY = writer.logicalDpiY();
    // At 600 dpi the area runs from (300, 600) to (width - 300, height - 300).
    const QRect area(QPoint(dpiX / 2, dpiY), QPoint(writer.width() - dpiX / 2, writer.height() - dpiY / 2));
    // The width and height are right minus left and bottom minus top, one pixel less than
    // area.width() and area.height() give for QRect's inclusive corners.
    const QRect rect(area.topLeft(), QSize(area.right() - area.left(), area.bottom() - area.top()));
    THP7550 renderer;
    for (qsizetype i = 0; i < pages.size(); ++i) {
      // The writer starts with one page, so only the second and later pages need newPage.
      if (i > 0) writer.newPage();
      renderer.DrawPage(pages[i], painter, rect);
    }
    if (!painter.end()) cannotWrite(path);
  }
  writeWhole(path, buffer.data());
}

void ExportSvg(const QByteArray &page, const QString &path) {
  constexpr int kDotsPerInch = 100;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(kDotsPerInch);
    generator.setSize(pageSize(kDotsPerInch));
    generator.setViewBox(QRect(QPoint(0, 0), pageSize(kDotsPerInch)));
    generator.setTitle(QFileInfo(path).completeBaseName());
    QPainter painter;
    if (!painter.begin(&generator)) cannotWrite(path);
    // The background is painted first so the drawing gets the same white page the PNG gets from
    // fill.
    painter.fillRect(QRect(QPoint(0, 0), pageSize(kDotsPerInch)), Qt::white);
    THP7550().DrawPage(page, painter, QRect(QPoint(0, 0), pageSize(kDotsPerInch)));
    painter.end();
  }
  writeWhole(path, buffer.data());
}

void ExportPng(const QByteArray &page, const QString &path, int dotsPerInch) {
  // Out-of-range resolutions are cut: 2000 becomes 1200, which gives a 13200 x 10200 image.
  dotsPerInch = std::clamp(dotsPerInch, 10, 1200);
  QImage image(pageSize(dotsPerInch), QImage::Format_RGB32);
  image.fill(Qt::white);
  // The PNG stores its resolution in dots per metre: 100 dpi gives 3937.
  const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
    QPainter painter(&image);
    THP7550().DrawPage(page, painter, image.rect());
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The image is encoded into memory first so writeWhole can write the file in one piece.
  if (!image.save(&buffer, "PNG")) cannotWrite(path);
  writeWhole(path, buffer.data());
}

void ExportPage(const QByteArray &page, const QString &path, PageFileFormat format) {
  switch (format) {
  // The single page goes in a list of one, so the PDF has exactly that page.
  case PageFileFormat::Pdf: ExportPdf({page}, path); break;
  case PageFileFormat::Svg: ExportSvg(page, path); break;
  case PageFileFormat::Png: ExportPng(page, path); break;
  }
}

} // namespace quenda::plotter
