#pragma once
// What the painting benchmarks share: a GUI application for fonts, a Letter PDF writer, and
// the plain painter loop that report layouts are measured against.
#include "reports/engine/report_layout.h"
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <vector>

namespace quenda::bench {

// Fonts need a GUI application; the benchmarks' main does not make one.
inline void ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "quenda_bench";
  static char *argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);
}

inline std::unique_ptr<QPdfWriter> letterWriter(const QString &path) {
  auto writer = std::make_unique<QPdfWriter>(path);
  writer->setPageSize(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  writer->setResolution(1200);
  return writer;
}

// The texts of a laid-out report, page by page, with their places in millimetres.
struct PlainText {
  QRectF rectMm;
  QString text;
};
using PlainTextPages = std::vector<std::vector<PlainText>>;

inline PlainTextPages plainTextPages(const reports::LaidOutReport &report) {
  PlainTextPages pages;
  for (const reports::Page &p : report.pages) {
    pages.emplace_back();
    for (const reports::DrawItem &d : p.items)
      if (d.kind == reports::DrawItem::Kind::Text) pages.back().push_back({d.rect, d.text});
  }
  return pages;
}

// The baseline: the same texts at the same places written straight to a PDF.
inline void paintPlainTexts(const PlainTextPages &pages, const QString &path, int pointSize) {
  std::unique_ptr<QPdfWriter> writer = letterWriter(path);
  QPainter painter(writer.get());
  painter.setFont(QFont("Liberation Sans", pointSize));
  const double scale = writer->logicalDpiX() / 25.4;
  for (size_t n = 0; n < pages.size(); ++n) {
    if (n > 0) writer->newPage();
    for (const PlainText &t : pages[n])
      painter.drawText(QRectF(t.rectMm.x() * scale, t.rectMm.y() * scale, t.rectMm.width() * scale,
                              t.rectMm.height() * scale),
                       Qt::AlignLeft | Qt::AlignVCenter, t.text);
  }
}

} // namespace quenda::bench
