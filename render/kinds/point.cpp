// POINT: a dot.

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

Box PointBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const Point point = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  Box box;
  box.Extend(point.X, point.Y);
  return box;
}

// A dot as wide as the pen; the point display modes of the header are not read.
void DrawPointEntity(const DrawContext& context, const EntityPlace& place) {
  const Point at = Mapped(context, PointAt(place.Entity(), PointPositions::X, PointPositions::Y));
  context.Surface.PSet(float(at.X), float(-at.Y), context.Color);
}

void PointFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const Point at = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  facts.push_back({"Location", FactKind::Point, at.X, at.Y});
}

}  // namespace

extern constinit const KindRendering kPointRendering = {
    .Bounds = PointBox, .Draw = DrawPointEntity, .GeometryFacts = PointFacts};

}  // namespace DXF
