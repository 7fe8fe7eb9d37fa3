// POLYLINE, with the VERTEX records that follow it: a chain of straight and
// bulged segments (chains.h), or the edges of a polyface or polygon mesh.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "render/chains.h"
#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// POLYLINE flags (70).
constexpr uint32_t kClosed = 1;          // closed; for a polygon mesh, closed in M
constexpr uint32_t kPatternRunsOn = 128;  // the linetype's pattern runs on across the vertices
constexpr uint32_t kPolygonMesh = 16;
constexpr uint32_t kMeshClosedInN = 32;
constexpr uint32_t kPolyfaceMesh = 64;
// VERTEX flags (70).
constexpr uint32_t kSplineFrameControl = 16;  // a control point of a spline-fit polyline, not on the curve
constexpr uint32_t kMeshVertex = 64;
constexpr uint32_t kPolyfaceRecord = 128;  // with kMeshVertex a position, without it a face

double NumberOr(const DxfEntity& entity, size_t k, double fallback) {
  ReadNumber(entity, k, fallback);
  return fallback;
}

// The VERTEX records that follow the polyline at `place`.
std::span<const DxfEntity> VerticesOf(const EntityPlace& place) {
  size_t end = place.Index + 1;
  while (end < place.List.size() && place.List[end].KindId == EntityKind::Vertex) ++end;
  return std::span<const DxfEntity>(place.List).subspan(place.Index + 1, end - place.Index - 1);
}

Point VertexPoint(const DxfEntity& vertex) {
  return {NumberOr(vertex, VertexPositions::X, 0), NumberOr(vertex, VertexPositions::Y, 0)};
}

enum class PolylineForm { Chain, PolyfaceMesh, PolygonMesh };

PolylineForm FormOf(const DxfEntity& polyline) {
  const uint32_t flags = ReadFlags(polyline, PolylinePositions::Flags);
  if (flags & kPolyfaceMesh) return PolylineForm::PolyfaceMesh;
  if (flags & kPolygonMesh) return PolylineForm::PolygonMesh;
  return PolylineForm::Chain;
}

// A POLYLINE's chain through its VERTEX records, leaving out the control
// points of a spline fit, which the curve does not pass through.
Chain PolylineChain(const EntityPlace& place) {
  const DxfEntity& polyline = place.Entity();
  Chain chain;
  chain.Closed = (ReadFlags(polyline, PolylinePositions::Flags) & kClosed) != 0;
  chain.PatternRunsOn = (ReadFlags(polyline, PolylinePositions::Flags) & kPatternRunsOn) != 0;
  const double defaultStart = NumberOr(polyline, PolylinePositions::StartWidth, 0);
  const double defaultEnd = NumberOr(polyline, PolylinePositions::EndWidth, 0);
  const std::span<const DxfEntity> records = VerticesOf(place);
  chain.Vertices.reserve(records.size());
  for (const DxfEntity& record : records) {
    if (ReadFlags(record, VertexPositions::Flags) & kSplineFrameControl) continue;
    PolylineVertex vertex{VertexPoint(record), NumberOr(record, VertexPositions::StartWidth, 0),
                          NumberOr(record, VertexPositions::EndWidth, 0), NumberOr(record, VertexPositions::Bulge, 0)};
    TakeWidthsOrDefaults(vertex, defaultStart, defaultEnd);
    chain.Vertices.push_back(vertex);
  }
  return chain;
}

// ---- Polyface meshes: position vertices, then face records numbering them.

struct Polyface {
  std::vector<Point> Positions;
  std::vector<const DxfEntity*> Faces;
};

Polyface PolyfaceOf(const EntityPlace& place) {
  Polyface mesh;
  for (const DxfEntity& record : VerticesOf(place)) {
    const uint32_t flags = ReadFlags(record, VertexPositions::Flags);
    if (flags & kMeshVertex) mesh.Positions.push_back(VertexPoint(record));
    else if (flags & kPolyfaceRecord) mesh.Faces.push_back(&record);
  }
  return mesh;
}

// The vertex number k (0..3) of a face record: 1-based, negative where the
// edge that starts there is invisible, 0 past the face's last vertex; also 0
// for a value too large to number any vertex.
int64_t FaceIndex(const DxfEntity& face, size_t k) {
  const double index = NumberOr(face, VertexPositions::FaceFirst + k, 0);
  return std::fabs(index) < 1e15 ? static_cast<int64_t>(index) : 0;
}

// Calls `edge` with the two positions of each visible edge of each face;
// edges that number no position are passed over.
template <typename EdgeSink>
void ForEachVisibleFaceEdge(const Polyface& mesh, EdgeSink edge) {
  const auto position = [&](int64_t index) -> const Point* {
    const auto k = static_cast<uint64_t>(index < 0 ? -index : index);
    return k >= 1 && k <= mesh.Positions.size() ? &mesh.Positions[k - 1] : nullptr;
  };
  for (const DxfEntity* face : mesh.Faces) {
    int64_t indices[4];
    size_t count = 0;
    while (count < 4 && (indices[count] = FaceIndex(*face, count)) != 0) ++count;
    // Two vertices are one edge, not one there and back.
    const size_t edges = count == 2 ? 1 : (count > 2 ? count : 0);
    for (size_t k = 0; k < edges; ++k) {
      if (indices[k] < 0) continue;
      const Point* from = position(indices[k]);
      const Point* to = position(indices[(k + 1) % count]);
      if (from && to) edge(*from, *to);
    }
  }
}

// ---- Polygon meshes: an M × N grid of vertices, row by row.

struct PolygonMesh {
  std::vector<Point> Points;  // no more than M × N, in order
  uint64_t M = 0, N = 0;
  bool ClosedInM = false, ClosedInN = false;
};

uint64_t MeshCount(const DxfEntity& polyline, size_t k) {
  const double count = NumberOr(polyline, k, 0);
  if (!(count >= 1)) return 0;
  // Beyond any list of vertices, and small enough that M × N stays in 64 bits.
  return static_cast<uint64_t>(std::fmin(count, 4e9));
}

PolygonMesh PolygonMeshOf(const EntityPlace& place) {
  const DxfEntity& polyline = place.Entity();
  PolygonMesh mesh;
  mesh.M = MeshCount(polyline, PolylinePositions::MeshM);
  mesh.N = MeshCount(polyline, PolylinePositions::MeshN);
  const uint32_t flags = ReadFlags(polyline, PolylinePositions::Flags);
  mesh.ClosedInM = (flags & kClosed) != 0;
  mesh.ClosedInN = (flags & kMeshClosedInN) != 0;
  const uint64_t grid = mesh.M * mesh.N;
  for (const DxfEntity& record : VerticesOf(place)) {
    if (mesh.Points.size() >= grid) break;
    mesh.Points.push_back(VertexPoint(record));
  }
  return mesh;
}

// Calls `edge` for each grid line between two vertices that are given: a
// short list draws the rows and columns it has, and a row or a column closes
// only when it is whole.
template <typename EdgeSink>
void ForEachMeshEdge(const PolygonMesh& mesh, EdgeSink edge) {
  const uint64_t count = mesh.Points.size();
  const auto at = [&](uint64_t k) { return mesh.Points[static_cast<size_t>(k)]; };
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t m = k / mesh.N, n = k % mesh.N;
    if (n + 1 < mesh.N && k + 1 < count) edge(at(k), at(k + 1));
    else if (n + 1 == mesh.N && mesh.ClosedInN && mesh.N > 2) edge(at(k), at(k - n));
    if (m + 1 < mesh.M && k + mesh.N < count) edge(at(k), at(k + mesh.N));
    else if (m + 1 == mesh.M && mesh.ClosedInM && mesh.M > 2) edge(at(k), at(n));
  }
}

void DrawEdge(const DrawContext& context, Point from, Point to) {
  const Point a = context.Map.Apply(from.X, from.Y), b = context.Map.Apply(to.X, to.Y);
  Box box;
  box.Extend(a.X, a.Y);
  box.Extend(b.X, b.Y);
  if (!WithinReach(box) || !std::isfinite(a.X + a.Y + b.X + b.Y)) return;
  DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
}

Box PointsBox(const std::vector<Point>& points) {
  Box box;
  for (const Point& p : points) box.Extend(p.X, p.Y);
  return box;
}

// A polyface mesh by its positions (the face records hold none), a polygon
// mesh by the vertices of its grid, a chain by its segments.
Box PolylineBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  switch (FormOf(place.Entity())) {
    case PolylineForm::PolyfaceMesh: return PointsBox(PolyfaceOf(place).Positions);
    case PolylineForm::PolygonMesh: return PointsBox(PolygonMeshOf(place).Points);
    case PolylineForm::Chain: break;
  }
  return ChainBox(PolylineChain(place));
}

void DrawPolylineEntity(const DrawContext& context, const EntityPlace& place) {
  const auto edge = [&](Point from, Point to) { DrawEdge(context, from, to); };
  switch (FormOf(place.Entity())) {
    case PolylineForm::PolyfaceMesh: return ForEachVisibleFaceEdge(PolyfaceOf(place), edge);
    case PolylineForm::PolygonMesh: return ForEachMeshEdge(PolygonMeshOf(place), edge);
    case PolylineForm::Chain: break;
  }
  DrawChain(context, PolylineChain(place));
}

void PolylineFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  if (FormOf(place.Entity()) != PolylineForm::Chain) {
    facts.push_back({"Form", FactKind::Text, 0, 0, "mesh"});
    return;
  }
  AppendChainFacts(PolylineChain(place), facts);
}

}  // namespace

extern constinit const KindRendering kPolylineRendering = {
    .Bounds = PolylineBox, .Draw = DrawPolylineEntity, .DashedByLinetype = true, .GeometryFacts = PolylineFacts};

}  // namespace DXF
