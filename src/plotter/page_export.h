#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quenda::plotter {

// Saving plot pages as files, drawn by the same renderer as the screen and the printer.
// Every function writes the whole file or nothing, and throws std::runtime_error with
// "Cannot write file <path>" when the file cannot be written.

enum class PageFileFormat { Pdf, Svg, Png };

// The format a file name's suffix asks for (case-insensitive), if it is one of ours.
std::optional<PageFileFormat> PageFileFormatForPath(const QString &path);

// All pages in one landscape letter-size document, placed on the sheet as when printed.
void ExportPdf(const QList<QByteArray> &pages, const QString &path);
// One page as a drawing of 11 x 8.5 inches at 100 units per inch.
void ExportSvg(const QByteArray &page, const QString &path);
// One page as a white image of 11 x 8.5 inches at the given resolution.
void ExportPng(const QByteArray &page, const QString &path, int dotsPerInch = 100);

// One page in the given format (PDF with that page alone).
void ExportPage(const QByteArray &page, const QString &path, PageFileFormat format);

} // namespace quenda::plotter
