// SOLID and TRACE: filled through their corners.

#include <array>
#include <cmath>
#include <string>
#include <span>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// Compared exactly, with no tolerance: corners a rounding step apart count as two points, and a
// NaN coordinate never equals itself.
bool SamePoint(Point p, Point q) { return p.X == q.X && p.Y == q.Y; }

// The four corners in file order.
std::array<Point, 4> CornersOf(const DxfEntity& entity) {
  using namespace SolidPositions;
  return {PointAt(entity, FirstX, FirstY), PointAt(entity, SecondX, SecondY), PointAt(entity, ThirdX, ThirdY),
          PointAt(entity, FourthX, FourthY)};
}

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

Box SolidBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  Box box;
  // Unmapped corners, in the entity's own coordinates; a box does not depend on their order, so
  // the swap made for drawing is not needed here.
  for (const Point& corner : CornersOf(place.Entity())) box.Extend(corner.X, corner.Y);
  return box;
}

// Filled through corners 1, 2, 4, 3, as the format orders them; a triangle
// when the last two are one point.
void DrawSolidEntity(const DrawContext& context, const EntityPlace& place) {
  const std::array<Point, 4> corners = CornersOf(place.Entity());
  // File order runs zigzag: for (0,0), (1,0), (0,1), (1,1) it would cross itself like a bow tie,
  // while 1, 2, 4, 3 walks round the square.
  const std::array<Point, 4> outline = {Mapped(context, corners[0]), Mapped(context, corners[1]),
                                        Mapped(context, corners[3]), Mapped(context, corners[2])};
  const size_t count = SamePoint(corners[2], corners[3]) ? 3 : 4;
  DrawPolygon(context.Surface, std::span<const Point>(outline.data(), count), context.Color);
}

// Its corners, and the area and perimeter of the outline it fills.
void SolidFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const std::array<Point, 4> corners = CornersOf(place.Entity());
  const std::array<Point, 4> outline = {corners[0], corners[1], corners[3], corners[2]};
  // With corners 3 and 4 equal, outline[2] and outline[3] are the same point, so leaving out the
  // last loses nothing.
  const size_t count = SamePoint(corners[2], corners[3]) ? 3 : 4;
  double area = 0, perimeter = 0;
  for (size_t k = 0; k < count; ++k) {
    const Point p = outline[k], q = outline[(k + 1) % count];
    facts.push_back({"Corner " + std::to_string(k + 1), FactKind::Point, p.X, p.Y});
    // Half the cross product of each edge, summed: the unit square gives 0 + 0.5 + 0.5 + 0 = 1. A
    // clockwise outline sums to a negative area, hence the fabs below.
    area += (p.X * q.Y - q.X * p.Y) / 2;
    perimeter += std::hypot(q.X - p.X, q.Y - p.Y);
  }
  facts.push_back({"Perimeter", FactKind::Length, perimeter});
  facts.push_back({"Area", FactKind::Area, std::fabs(area)});
}

constexpr KindRendering kFilledCornersRendering = {
    .Bounds = SolidBox, .Draw = DrawSolidEntity, .GeometryFacts = SolidFacts};

}  // namespace

extern constinit const KindRendering kSolidRendering = kFilledCornersRendering;
extern constinit const KindRendering kTraceRendering = kFilledCornersRendering;

}  // namespace DXF
