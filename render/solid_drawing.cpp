// The box and draw functions of SOLID, TRACE, 3DFACE, POINT, XLINE, RAY and LEADER.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// SOLID, TRACE and 3DFACE keep their corners at the same positions.
static_assert(SolidPositions::FirstX == Face3DPositions::FirstX && SolidPositions::FourthY == Face3DPositions::FourthY);
static_assert(XLinePositions::BaseX == 0 && XLinePositions::DirectionY == 3);

Point PointAt(const DxfEntity& entity, size_t xPosition, size_t yPosition) {
  Point point;
  ReadNumber(entity, xPosition, point.X);
  ReadNumber(entity, yPosition, point.Y);
  return point;
}

bool SamePoint(Point p, Point q) { return p.X == q.X && p.Y == q.Y; }

// The four corners in file order.
std::array<Point, 4> CornersOf(const DxfEntity& entity) {
  using namespace SolidPositions;
  return {PointAt(entity, FirstX, FirstY), PointAt(entity, SecondX, SecondY), PointAt(entity, ThirdX, ThirdY),
          PointAt(entity, FourthX, FourthY)};
}

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

// The part of the line through `base` along `direction` (drawing
// coordinates) that lies in `box`, from parameter `from` on; nothing when it
// misses the box or the direction is none.
struct Segment {
  Point From, To;
};

std::optional<Segment> ClipLine(Point base, Point direction, double from, const Box& box) {
  const double larger = std::max(std::fabs(direction.X), std::fabs(direction.Y));
  if (!(larger > 0) || !std::isfinite(larger) || !std::isfinite(base.X) || !std::isfinite(base.Y) || box.Empty())
    return std::nullopt;
  // A unit-sized direction keeps the parameters within the doubles.
  direction = {direction.X / larger, direction.Y / larger};
  double low = from, high = INFINITY;
  const auto clip = [&low, &high](double start, double step, double min, double max) {
    if (step == 0) return start >= min && start <= max;
    const double a = (min - start) / step, b = (max - start) / step;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
    return low <= high;
  };
  if (!clip(base.X, direction.X, box.MinX, box.MaxX) || !clip(base.Y, direction.Y, box.MinY, box.MaxY))
    return std::nullopt;
  return Segment{{base.X + low * direction.X, base.Y + low * direction.Y},
                 {base.X + high * direction.X, base.Y + high * direction.Y}};
}

// An XLINE from parameter -∞, a RAY from 0 (its base).
void DrawInfiniteLine(const DrawContext& context, const EntityPlace& place, double from) {
  using namespace XLinePositions;
  const DxfEntity& e = place.Entity();
  const Point base = Mapped(context, PointAt(e, BaseX, BaseY));
  const Point along = PointAt(e, DirectionX, DirectionY);
  const Point direction = context.Map.ApplyToVector(along.X, along.Y);
  if (const auto segment = ClipLine(base, direction, from, context.Visible))
    DrawLine(context.Surface, segment->From.X, segment->From.Y, segment->To.X, segment->To.Y, context.Color);
}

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

}  // namespace

Box SolidBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  Box box;
  for (const Point& corner : CornersOf(place.Entity())) box.Extend(corner.X, corner.Y);
  return box;
}

Box PointBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const Point point = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  Box box;
  box.Extend(point.X, point.Y);
  return box;
}

Box LeaderBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const LeaderShape shape = LeaderShapeOf(place.Entity());
  Box box;
  for (const Point& vertex : shape.Vertices) box.Extend(vertex.X, vertex.Y);
  if (shape.Arrowhead)
    for (const Point& corner : *shape.Arrowhead) box.Extend(corner.X, corner.Y);
  return box;
}

// Filled through corners 1, 2, 4, 3, as the format orders them; a triangle
// when the last two are one point.
void DrawSolidEntity(const DrawContext& context, const EntityPlace& place) {
  const std::array<Point, 4> corners = CornersOf(place.Entity());
  const std::array<Point, 4> outline = {Mapped(context, corners[0]), Mapped(context, corners[1]),
                                        Mapped(context, corners[3]), Mapped(context, corners[2])};
  const size_t count = SamePoint(corners[2], corners[3]) ? 3 : 4;
  DrawPolygon(context.Surface, std::span<const Point>(outline.data(), count), context.Color);
}

// The edges 1-2, 2-3, 3-4 and 4-1, each unless bit 1, 2, 4 or 8 of its
// flags hides it; an edge of no length (the fourth of a triangle) is none.
void DrawFace3DEntity(const DrawContext& context, const EntityPlace& place) {
  const std::array<Point, 4> corners = CornersOf(place.Entity());
  const uint32_t hidden = ReadFlags(place.Entity(), Face3DPositions::HiddenEdges);
  for (size_t edge = 0; edge < corners.size(); ++edge) {
    const Point from = corners[edge], to = corners[(edge + 1) % corners.size()];
    if ((hidden & (1u << edge)) != 0 || SamePoint(from, to)) continue;
    const Point a = Mapped(context, from), b = Mapped(context, to);
    DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
  }
}

// A dot as wide as the pen; the point display modes of the header are not read.
void DrawPointEntity(const DrawContext& context, const EntityPlace& place) {
  const Point at = Mapped(context, PointAt(place.Entity(), PointPositions::X, PointPositions::Y));
  context.Surface.PSet(float(at.X), float(-at.Y), context.Color);
}

void DrawXLineEntity(const DrawContext& context, const EntityPlace& place) {
  DrawInfiniteLine(context, place, -INFINITY);
}

void DrawRayEntity(const DrawContext& context, const EntityPlace& place) { DrawInfiniteLine(context, place, 0); }

// Straight segments through the vertices, spline leaders too.
void DrawLeaderEntity(const DrawContext& context, const EntityPlace& place) {
  const LeaderShape shape = LeaderShapeOf(place.Entity());
  for (size_t v = 1; v < shape.Vertices.size(); ++v) {
    const Point a = Mapped(context, shape.Vertices[v - 1]), b = Mapped(context, shape.Vertices[v]);
    DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
  }
  if (!shape.Arrowhead) return;
  std::array<Point, 3> arrow = *shape.Arrowhead;
  for (Point& corner : arrow) corner = Mapped(context, corner);
  DrawPolygon(context.Surface, arrow, context.Color);
}

}  // namespace DXF
