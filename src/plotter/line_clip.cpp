#include "plotter/line_clip.h"
#include <cmath>

namespace quenda::plotter {

bool ClipLine(QLineF &line, const QRectF &rect) {
  const double x0 = line.x1(), y0 = line.y1(), dx = line.dx(), dy = line.dy();
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  double t0 = 0, t1 = 1;
  // One edge at a time: p is the direction against the edge, q the distance inside it.
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
    return true;
  };
  if (!edge(-dx, x0 - rect.left()) || !edge(dx, rect.right() - x0) || !edge(-dy, y0 - rect.top()) ||
      !edge(dy, rect.bottom() - y0))
    return false;
  if (t0 == 0 && t1 == 1) return true;
  line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
  return true;
}

} // namespace quenda::plotter
