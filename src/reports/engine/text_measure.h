#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

namespace quenda::reports {

// Text metrics in millimetres, taken at a fixed high resolution so that the layout is the same
// whatever device the pages are drawn on later.
double lineHeightMm(const QFont &font);
double textWidthMm(const QFont &font, const QString &text);
// Breaks text into lines no wider than widthMm (at word boundaries where possible; explicit
// line breaks kept).
QStringList wrapText(const QString &text, const QFont &font, double widthMm);
// The text cut to widthMm with an ellipsis at its end, each line on its own; unchanged when it
// fits.
QString elideText(const QString &text, const QFont &font, double widthMm);

} // namespace quenda::reports
