// ARC: under a similarity the surface's own arc, under any other mapping
// segments through its conjugate semi-diameters; drawn within its box. Its
// centre, ends and middle are snap points.

#include <cmath>
#include <vector>

#include "render/conjugate_arcs.h"
#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The sweep of an ARC in degrees, as CircularArcBox reads its angles: 0 for
// equal angles, a whole turn for angles whole turns apart.
double ArcSweepDegrees(double start, double end) {
  double sweep = std::fmod(end - start, 360.0);
  if (sweep < 0) sweep += 360;
  if (!std::isfinite(sweep) || (sweep == 0 && start != end)) sweep = 360;
  return sweep;
}

Box ArcBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  using namespace ArcPositions;
  const DxfEntity& e = place.Entity();
  return CircularArcBox({Number(e, CentreX), Number(e, CentreY)}, std::fabs(Number(e, Radius)),
                        Number(e, StartAngle), Number(e, EndAngle));
}

void DrawArcEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace ArcPositions;
  const DxfEntity& e = place.Entity();
  double x = 0, y = 0, r = 0, s = 0, t = 0;
  ReadNumber(e, CentreX, x);
  ReadNumber(e, CentreY, y);
  ReadNumber(e, Radius, r);
  ReadNumber(e, StartAngle, s);
  ReadNumber(e, EndAngle, t);
  // Angles count modulo a turn: an end of 901° ends the arc at 181°, as its
  // box has it, not a turn and a half on.
  const double sweep = ArcSweepDegrees(s, t);
  const Mapping& m = context.Map;
  if (!m.IsUniform()) {
    if (sweep > 0) DrawMappedArc(context, CircularArc({x, y}, r, DegreesToRadians(s), DegreesToRadians(sweep)));
    return;
  }
  t = s + sweep;
  const Point centre = m.Apply(x, y);
  // A mirror turns the arc the other way round: its ends change places.
  if (m.FlipsX() && m.FlipsY()) {
    s += 180, t += 180;
  } else if (m.FlipsX()) {
    SwapValues(s, t);
    s = 180 - s, t = 180 - t;
  } else if (m.FlipsY()) {
    SwapValues(s, t);
    s = -s, t = -t;
  }
  const double turn = RadiansToDegrees(m.Turn());
  DrawArc(context.Surface, centre.X, centre.Y, std::fabs(r * m.ScaleAlongX()), s + turn, t + turn, context.Color);
}

Point OnCircle(double cx, double cy, double radius, double degrees) {
  const double angle = DegreesToRadians(degrees);
  return {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
}

void ArcSnapPoints(const DxfEntity& e, std::vector<SnapPoint>& points) {
  using namespace ArcPositions;
  double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
  if (!ReadNumber(e, CentreX, cx) || !ReadNumber(e, CentreY, cy)) return;
  points.push_back({{cx, cy}, SnapKind::Centre});
  if (!ReadNumber(e, Radius, radius) || !ReadNumber(e, StartAngle, start) || !ReadNumber(e, EndAngle, end)) return;
  // Arcs run counter-clockwise from the start angle to the end angle.
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360;
  points.push_back({OnCircle(cx, cy, radius, start), SnapKind::End});
  points.push_back({OnCircle(cx, cy, radius, start + sweep), SnapKind::End});
  points.push_back({OnCircle(cx, cy, radius, start + sweep / 2), SnapKind::Mid});
}

void ArcFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  using namespace ArcPositions;
  const DxfEntity& e = place.Entity();
  const Point centre = PointAt(e, CentreX, CentreY);
  const double radius = std::fabs(Number(e, Radius)), start = Number(e, StartAngle), end = Number(e, EndAngle);
  double sweep = std::fmod(end - start, 360.0);
  if (!(sweep > 0)) sweep += 360;
  facts.push_back({"Centre", FactKind::Point, centre.X, centre.Y});
  facts.push_back({"Radius", FactKind::Length, radius});
  facts.push_back({"Start angle", FactKind::Angle, start});
  facts.push_back({"End angle", FactKind::Angle, end});
  facts.push_back({"Start", FactKind::Point, OnCircle(centre.X, centre.Y, radius, start).X,
                   OnCircle(centre.X, centre.Y, radius, start).Y});
  facts.push_back({"End", FactKind::Point, OnCircle(centre.X, centre.Y, radius, end).X,
                   OnCircle(centre.X, centre.Y, radius, end).Y});
  facts.push_back({"Length", FactKind::Length, DegreesToRadians(sweep) * radius});
}

}  // namespace

extern constinit const KindRendering kArcRendering = {
    .Bounds = ArcBox, .Draw = DrawArcEntity, .ThinWithinBox = true, .DashedByLinetype = true, .Snaps = ArcSnapPoints, .GeometryFacts = ArcFacts};

}  // namespace DXF
