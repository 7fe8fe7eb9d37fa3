// LINE: a segment between its two points, drawn within its box.

#include <cmath>
#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

using namespace LinePositions;

// The box is in the line's own coordinates, with no mapping applied. Extending it by both ends
// serves a line running either way: (5, 1) to (2, 3) gives x 2..5 and y 1..3.
Box LineBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const DxfEntity& e = place.Entity();
  Box box;
  box.Extend(Number(e, StartX), Number(e, StartY));
  box.Extend(Number(e, EndX), Number(e, EndY));
  return box;
}

void DrawLineEntity(const DrawContext& context, const EntityPlace& place) {
  const DxfEntity& e = place.Entity();
  // A coordinate that ReadNumber does not set stays 0 here, so the line is still drawn.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ReadNumber(e, StartX, x1);
  ReadNumber(e, StartY, y1);
  ReadNumber(e, EndX, x2);
  ReadNumber(e, EndY, y2);
  // Mapping the two ends is enough, as scaling, turning and moving keep a segment straight.
  const Point a = context.Map.Apply(x1, y1), b = context.Map.Apply(x2, y2);
  DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
}

// Its ends and its middle.
void LineSnapPoints(const DxfEntity& e, std::vector<SnapPoint>& points) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // All four numbers are read before the first point is added, so an incomplete line gives no snap
  // points instead of one at a made-up 0.
  if (!ReadNumber(e, StartX, x1) || !ReadNumber(e, StartY, y1) || !ReadNumber(e, EndX, x2) ||
      !ReadNumber(e, EndY, y2))
    return;
  points.push_back({{x1, y1}, SnapKind::End});
  points.push_back({{x2, y2}, SnapKind::End});
  points.push_back({{(x1 + x2) / 2, (y1 + y2) / 2}, SnapKind::Mid});
}

void LineFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const DxfEntity& e = place.Entity();
  const Point start = PointAt(e, StartX, StartY), end = PointAt(e, EndX, EndY);
  facts.push_back({"Start", FactKind::Point, start.X, start.Y});
  facts.push_back({"End", FactKind::Point, end.X, end.Y});
  facts.push_back({"Length", FactKind::Length, std::hypot(end.X - start.X, end.Y - start.Y)});
  facts.push_back({"Angle", FactKind::Angle, RadiansToDegrees(std::atan2(end.Y - start.Y, end.X - start.X))});
}

}  // namespace

extern constinit const KindRendering kLineRendering = {
    .Bounds = LineBox, .Draw = DrawLineEntity, .ThinWithinBox = true, .DashedByLinetype = true, .Snaps = LineSnapPoints, .GeometryFacts = LineFacts};

}  // namespace DXF
