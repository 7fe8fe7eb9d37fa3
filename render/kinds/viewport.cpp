// VIEWPORT: its frame, a rectangle about its centre on the sheet. What it
// shows of the model space is drawn with the sheet (layout_drawing.h), not
// here; the sheet's own view (id 1) has no frame.

#include <array>
#include <cmath>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The corners of the frame, counter-clockwise from the bottom left; none
// for the sheet's own view or a size that is not a finite number.
std::optional<std::array<Point, 4>> FrameCorners(const DxfEntity& e) {
  using namespace ViewportPositions;
  double x = 0, y = 0, width = 0, height = 0, id = 0;
  if (!ReadNumber(e, CentreX, x) || !ReadNumber(e, CentreY, y) || !ReadNumber(e, Width, width) ||
      !ReadNumber(e, Height, height))
    return std::nullopt;
  ReadNumber(e, Id, id);
  const double halfWidth = std::fabs(width) / 2, halfHeight = std::fabs(height) / 2;
  if (id == kSheetViewId || !std::isfinite(x + y + halfWidth + halfHeight) || !(halfWidth > 0 && halfHeight > 0))
    return std::nullopt;
  return std::array<Point, 4>{Point{x - halfWidth, y - halfHeight}, Point{x + halfWidth, y - halfHeight},
                              Point{x + halfWidth, y + halfHeight}, Point{x - halfWidth, y + halfHeight}};
}

Box ViewportBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  Box box;
  if (const auto corners = FrameCorners(place.Entity()))
    for (const Point& corner : *corners) box.Extend(corner.X, corner.Y);
  return box;
}

void DrawViewportFrame(const DrawContext& context, const EntityPlace& place) {
  const auto corners = FrameCorners(place.Entity());
  if (!corners) return;
  for (size_t k = 0; k < corners->size(); ++k) {
    const Point from = context.Map.Apply((*corners)[k].X, (*corners)[k].Y);
    const Point to = context.Map.Apply((*corners)[(k + 1) % 4].X, (*corners)[(k + 1) % 4].Y);
    DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, context.Color);
  }
}

}  // namespace

extern constinit const KindRendering kViewportRendering = {
    .Bounds = ViewportBox, .Draw = DrawViewportFrame, .ThinWithinBox = true};

}  // namespace DXF
