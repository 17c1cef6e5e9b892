#pragma once
#include "reports/engine/page.h"
#include <QPainter>

namespace quenda::reports {

// Draws one laid-out page with its top-left corner at the painter's origin, at pxPerMm device
// pixels per millimetre. Works on any paint device: screen, image, printer, PDF writer.
void paintPage(QPainter &painter, const LaidOutReport &report, int pageIndex, double pxPerMm);

// Device pixels per millimetre of a paint device.
double pixelsPerMm(const QPaintDevice &device);

} // namespace quenda::reports
