// CIRCLE: under a similarity the surface's own circle, under any other
// mapping segments through its conjugate semi-diameters; drawn within its
// box. Its centre is a snap point.

#include <cmath>
#include <numbers>
#include <vector>

#include "render/conjugate_arcs.h"
#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The centre give or take the radius.
Box BoxAround(Point centre, double radius) {
  Box box;
  // The sign goes first, so the first corner below is the lower left and the second the upper
  // right for a negative radius too.
  radius = std::fabs(radius);
  box.Extend(centre.X - radius, centre.Y - radius);
  box.Extend(centre.X + radius, centre.Y + radius);
  return box;
}

Box CircleBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  using namespace CirclePositions;
  const DxfEntity& e = place.Entity();
  return BoxAround({Number(e, CentreX), Number(e, CentreY)}, Number(e, Radius));
}

void DrawCircleEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace CirclePositions;
  const DxfEntity& e = place.Entity();
  double x = 0, y = 0, r = 0;
  ReadNumber(e, CentreX, x);
  ReadNumber(e, CentreY, y);
  ReadNumber(e, Radius, r);
  // An uneven mapping turns the circle into an ellipse, which no single radius describes, so it is
  // drawn as an arc of a full turn and leaves before the one scale below is used.
  if (!context.Map.IsUniform()) return DrawMappedArc(context, CircularArc({x, y}, r, 0, 2 * kPi));
  const Point centre = context.Map.Apply(x, y);
  // Scale along x serves for both axes here. Unlike an arc, a circle needs no turn or swap of ends
  // under a mirror, only a positive radius: 5 under a scale of -2 gives 10.
  DrawCircle(context.Surface, centre.X, centre.Y, std::fabs(r * context.Map.ScaleAlongX()), context.Color);
}

void CircleSnapPoints(const DxfEntity& e, std::vector<SnapPoint>& points) {
  double cx = 0, cy = 0;
  // Both coordinates must be readable; the radius is not asked for, so a circle without one still
  // offers its centre.
  if (ReadNumber(e, CirclePositions::CentreX, cx) && ReadNumber(e, CirclePositions::CentreY, cy))
    points.push_back({{cx, cy}, SnapKind::Centre});
}

void CircleFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const DxfEntity& e = place.Entity();
  const Point centre = PointAt(e, CirclePositions::CentreX, CirclePositions::CentreY);
  // A radius of -3 is reported as 3, with diameter 6 and area 9π.
  const double radius = std::fabs(Number(e, CirclePositions::Radius));
  facts.push_back({"Centre", FactKind::Point, centre.X, centre.Y});
  facts.push_back({"Radius", FactKind::Length, radius});
  facts.push_back({"Diameter", FactKind::Length, 2 * radius});
  facts.push_back({"Perimeter", FactKind::Length, 2 * std::numbers::pi * radius});
  facts.push_back({"Area", FactKind::Area, std::numbers::pi * radius * radius});
}

// Two half circles, each a segment of bulge 1.
bool CircleOutline(const DxfEntity& e, double tolerance, std::vector<Point>& outline) {
  using namespace CirclePositions;
  double x = 0, y = 0, r = 0;
  if (!ReadNumber(e, CentreX, x) || !ReadNumber(e, CentreY, y) || !ReadNumber(e, Radius, r)) return false;
  r = std::fabs(r);
  std::vector<Point> points;
  const auto keep = [&](Point p) { points.push_back(p); };
  // Bulge is the tangent of a quarter of the swept angle, so 1 means 180°.
  FlattenBulge({x + r, y}, {x - r, y}, 1, tolerance, keep);
  // The halves share this end point, so it is dropped here and comes from the second half; the
  // check keeps pop_back off an empty vector.
  if (!points.empty()) points.pop_back();
  FlattenBulge({x - r, y}, {x + r, y}, 1, tolerance, keep);
  // Drops the return to the starting point, leaving the ring closed implicitly.
  if (!points.empty()) points.pop_back();
  // Replaces what the caller passed in; the early return above leaves it untouched.
  outline = std::move(points);
  return true;
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern.
extern constinit const KindRendering kCircleRendering = {
    .Bounds = CircleBox, .Draw = DrawCircleEntity, .ThinWithinBox = true, .DashedByLinetype = true, .Snaps = CircleSnapPoints,
    .GeometryFacts = CircleFacts, .Outline = CircleOutline};

}  // namespace DXF
