#pragma once
#include <QLineF>
#include <QRectF>

namespace quenda::plotter {

// Cuts the line to the rectangle; false when nothing of it lies inside (or a coordinate
// is not finite).
bool ClipLine(QLineF &line, const QRectF &rect);

} // namespace quenda::plotter
