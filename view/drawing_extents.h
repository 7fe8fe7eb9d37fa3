#pragma once

#include "render/geometry.h"
#include "render/prepared_drawing.h"

namespace DXF {

// When x or y lies beyond a side of the box, that side moves out to it; the
// four tests are independent.
void ExtendBox(Point& min, Point& max, double x, double y);

// The lower-left and upper-right corners of the box of every top-level
// entity: circles, arcs and ellipses with their extent, INSERT and DIMENSION
// with their block's contents, polylines with every vertex, texts with their
// insertion point, height and an estimate of their width. False, with `min`
// at (9e99, 9e99) and `max` at (-9e99, -9e99), when nothing gives a point.
[[nodiscard]] bool DrawingExtents(const PreparedDrawing& drawing, Point& min, Point& max);
// The same of what the layers `shown` draw.
[[nodiscard]] bool DrawingExtents(const PreparedDrawing& drawing, const ShownLayers& shown, Point& min, Point& max);

}  // namespace DXF
