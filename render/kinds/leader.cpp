// LEADER: straight segments through its vertices, or a spline through them,
// and its arrowhead.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

// A leader's vertices and its arrowhead, in the coordinates of its list.
struct LeaderShape {
  std::vector<Point> Vertices;
  std::optional<std::array<Point, 3>> Arrowhead;  // tip first
};

// The arrowhead is as long as the text height, as the common dimension
// styles make arrows and texts the same size (the style itself is not
// read); without a height, a quarter of the first segment. Never more than
// half that segment, so that it stays clear of the leader's first bend. It
// is a third as wide as it is long, as the usual closed filled arrow.
std::optional<std::array<Point, 3>> ArrowheadOf(const DxfEntity& leader, Point tip, Point next) {
  using namespace LeaderPositions;
  if (FixedNumber(leader, Arrowhead).value_or(0) != 1) return std::nullopt;
  const double segment = PointDistance(tip, next);
  if (!(segment > 0) || !std::isfinite(segment)) return std::nullopt;
  const double height = FixedNumber(leader, TextHeight).value_or(0);
  const double length = std::min(height > 0 ? height : segment / 4, segment / 2);
  const Point unit = {(next.X - tip.X) / segment, (next.Y - tip.Y) / segment};
  const Point back = {tip.X + unit.X * length, tip.Y + unit.Y * length};
  const Point side = {-unit.Y * length / 6, unit.X * length / 6};
  return std::array<Point, 3>{tip, Point{back.X + side.X, back.Y + side.Y}, Point{back.X - side.X, back.Y - side.Y}};
}

// Each 10 starts a vertex and the 20 after it gives its y.
LeaderShape LeaderShapeOf(const DxfEntity& leader) {
  LeaderShape shape;
  for (const DxfGroup& group : RepeatedGroupsOf(leader)) {
    const double number = group.Value.AsNumber().value_or(0);
    if (group.Code == 10)
      shape.Vertices.push_back({number, 0});
    else if (group.Code == 20 && !shape.Vertices.empty())
      shape.Vertices.back().Y = number;
  }
  if (shape.Vertices.size() >= 2) shape.Arrowhead = ArrowheadOf(leader, shape.Vertices[0], shape.Vertices[1]);
  return shape;
}

// A leader whose path is a spline (72 = 1) and that has a bend to smooth.
bool IsSplinePath(const DxfEntity& leader, const LeaderShape& shape) {
  return FixedNumber(leader, LeaderPositions::PathType).value_or(0) == 1 && shape.Vertices.size() >= 3;
}

SplineCurve PathSpline(const LeaderShape& shape) {
  SplineCurve curve;
  curve.FitPoints = shape.Vertices;
  return curve;
}

Box LeaderBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const LeaderShape shape = LeaderShapeOf(place.Entity());
  Box box;
  for (const Point& vertex : shape.Vertices) box.Extend(vertex.X, vertex.Y);
  if (IsSplinePath(place.Entity(), shape)) box.Extend(SplineBox(PathSpline(shape)));
  if (shape.Arrowhead)
    for (const Point& corner : *shape.Arrowhead) box.Extend(corner.X, corner.Y);
  return box;
}

// The tolerance in the leader's own units that stays within a pixel once mapped.
double ListTolerance(const DrawContext& context) {
  const double stretch = std::max(context.Map.ScaleAlongX(), context.Map.ScaleAlongY());
  return stretch > 0 && std::isfinite(stretch) ? context.UnitsPerPixel / stretch : context.UnitsPerPixel;
}

// The path through the vertices: straight segments, or the spline through
// them, which where the spline cannot be drawn (vertices not finite) is none.
void DrawLeaderEntity(const DrawContext& context, const EntityPlace& place) {
  const LeaderShape shape = LeaderShapeOf(place.Entity());
  std::vector<Point> path;
  if (IsSplinePath(place.Entity(), shape))
    (void)FlattenSpline(PathSpline(shape), ListTolerance(context), [&](Point p) { path.push_back(p); });
  else
    path = shape.Vertices;
  for (size_t v = 1; v < path.size(); ++v) {
    const Point a = Mapped(context, path[v - 1]), b = Mapped(context, path[v]);
    DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
  }
  if (!shape.Arrowhead) return;
  std::array<Point, 3> arrow = *shape.Arrowhead;
  for (Point& corner : arrow) corner = Mapped(context, corner);
  DrawPolygon(context.Surface, arrow, context.Color);
}

}  // namespace

extern constinit const KindRendering kLeaderRendering = {
    .Bounds = LeaderBox, .Draw = DrawLeaderEntity, .DashedByLinetype = true};

}  // namespace DXF
