/*
 * Tests the page export functions, which render a buffer of plotter commands to PNG, SVG or
 * multi-page PDF files. The format is chosen from the path's suffix regardless of case, and a path
 * that cannot be written throws a runtime_error reading "Cannot write file " plus the path,
 * leaving no file behind.
 */
#include "plotter/page_export.h"
#include "support/temp_dir.h"
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace quenda::plotter;

namespace {

// One page: a header box drawn with EA, a dated label, one line, then pen 0 and PG.
const QByteArray kPage = "IN;SP1;SC0,1400,0,1000;PA0,890;EA1400,1000;PA25,965;LBDATE: 03/05/2004\003"
                         "PA100,100;PD1300,800;SP0;PG;";

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PageExport, WritesEachFormat) {
  TestDir dir;
  ExportPng(kPage, dir.file("plot.png"));
  const QImage image(dir.file("plot.png"));
  // The PNG is 1100 x 850 pixels, so its coordinates match the renderer tests' device.
  ASSERT_EQ(image.size(), QSize(1100, 850));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
  // y 94 is where frame point 0,890 lands under SC0,1400,0,1000 on an 1100 x 850 device, as the
  // renderer tests trace.
  EXPECT_EQ(image.pixelColor(550, 94), QColor(Qt::black)); // the header box's lower edge

  ExportSvg(kPage, dir.file("plot.svg"));
  const QByteArray svg = readAll(dir.file("plot.svg"));
  EXPECT_TRUE(svg.contains("<svg"));
  EXPECT_TRUE(svg.contains("DATE: 03/05/2004"));

  // An empty buffer still makes a page: three buffers give /Count 3.
  ExportPdf({kPage, kPage, QByteArray()}, dir.file("plots.pdf"));
  const QByteArray pdf = readAll(dir.file("plots.pdf"));
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_TRUE(pdf.contains("/Count 3"));
}

TEST(PageExport, FormatFromSuffixAndUnwritablePaths) {
  EXPECT_EQ(PageFileFormatForPath("a/Plot.PDF"), PageFileFormat::Pdf);
  EXPECT_EQ(PageFileFormatForPath("plot.svg"), PageFileFormat::Svg);
  EXPECT_EQ(PageFileFormatForPath("plot.png"), PageFileFormat::Png);
  EXPECT_EQ(PageFileFormatForPath("plot.jpg"), std::nullopt);

  TestDir dir;
  for (PageFileFormat format : {PageFileFormat::Pdf, PageFileFormat::Svg, PageFileFormat::Png}) {
    // The file sits in a directory that does not exist, so every format must fail to write it.
    const QString path = dir.file("missing/plot");
    try {
      ExportPage(kPage, path, format);
      ADD_FAILURE() << "no error for " << int(format);
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(QString::fromStdString(e.what()), "Cannot write file " + path);
    }
    EXPECT_FALSE(QFile::exists(path));
  }
}
