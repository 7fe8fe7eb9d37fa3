// MESH: the edges of its faces at its base level, each drawn once.

#include <cmath>
#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

bool IsFinite(const MeshShape::Vertex& vertex) { return std::isfinite(vertex.X) && std::isfinite(vertex.Y); }

// The vertices that an edge reaches, which alone are drawn.
Box MeshBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const MeshShape shape = DecodeMesh(place.Entity());
  Box box;
  for (const auto& [a, b] : shape.Edges)
    for (const uint32_t k : {a, b})
      if (IsFinite(shape.Vertices[k])) box.Extend(shape.Vertices[k].X, shape.Vertices[k].Y);
  return box;
}

// An edge with an end that is not a number is left out.
void DrawMeshEntity(const DrawContext& context, const EntityPlace& place) {
  const MeshShape shape = DecodeMesh(place.Entity());
  for (const auto& [a, b] : shape.Edges) {
    const MeshShape::Vertex& from = shape.Vertices[a];
    const MeshShape::Vertex& to = shape.Vertices[b];
    if (!IsFinite(from) || !IsFinite(to)) continue;
    const Point p = context.Map.Apply(from.X, from.Y), q = context.Map.Apply(to.X, to.Y);
    DrawLine(context.Surface, p.X, p.Y, q.X, q.Y, context.Color);
  }
}

void MeshSnapPoints(const DxfEntity& mesh, std::vector<SnapPoint>& points) {
  for (const MeshShape::Vertex& vertex : DecodeMesh(mesh).Vertices)
    if (IsFinite(vertex)) points.push_back({{vertex.X, vertex.Y}, SnapKind::End});
}

}  // namespace

extern constinit const KindRendering kMeshRendering = {
    .Bounds = MeshBox, .Draw = DrawMeshEntity, .ThinWithinBox = true, .Snaps = MeshSnapPoints};

}  // namespace DXF
