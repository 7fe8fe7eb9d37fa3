// 3DFACE: the edges between its corners that it does not hide.

#include <array>
#include <cstdint>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

bool SamePoint(Point p, Point q) { return p.X == q.X && p.Y == q.Y; }

// The four corners in file order.
std::array<Point, 4> CornersOf(const DxfEntity& entity) {
  using namespace Face3DPositions;
  return {PointAt(entity, FirstX, FirstY), PointAt(entity, SecondX, SecondY), PointAt(entity, ThirdX, ThirdY),
          PointAt(entity, FourthX, FourthY)};
}

Box FaceBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  Box box;
  for (const Point& corner : CornersOf(place.Entity())) box.Extend(corner.X, corner.Y);
  return box;
}

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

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

}  // namespace

extern constinit const KindRendering kFace3DRendering = {.Bounds = FaceBox, .Draw = DrawFace3DEntity};

}  // namespace DXF
