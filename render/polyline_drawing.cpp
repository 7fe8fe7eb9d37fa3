// The box and draw functions of POLYLINE (with the VERTEX records that follow
// it) and LWPOLYLINE: chains of straight and bulged segments, filled bands
// where a segment is wider than a pixel, and the edges of polyface and
// polygon meshes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// POLYLINE flags (70).
constexpr uint32_t kClosed = 1;          // closed; for a polygon mesh, closed in M
constexpr uint32_t kPolygonMesh = 16;
constexpr uint32_t kMeshClosedInN = 32;
constexpr uint32_t kPolyfaceMesh = 64;
// VERTEX flags (70).
constexpr uint32_t kSplineFrameControl = 16;  // a control point of a spline-fit polyline, not on the curve
constexpr uint32_t kMeshVertex = 64;
constexpr uint32_t kPolyfaceRecord = 128;  // with kMeshVertex a position, without it a face

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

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

// A chain of segments as both polyline kinds give it: every vertex with the
// widths it is drawn with (its own, or the polyline's when it gives none).
struct Chain {
  std::vector<PolylineVertex> Vertices;
  bool Closed = false;

  size_t SegmentCount() const {
    if (Vertices.size() < 2) return 0;
    // Two vertices close only through a bulge: a straight way back would retrace the first segment.
    const bool closes = Closed && (Vertices.size() > 2 || Vertices.back().Bulge != 0);
    return closes ? Vertices.size() : Vertices.size() - 1;
  }
  const PolylineVertex& SegmentStart(size_t i) const { return Vertices[i]; }
  Point SegmentEnd(size_t i) const { return Vertices[(i + 1) % Vertices.size()].At; }
};

void TakeWidthsOrDefaults(PolylineVertex& vertex, double defaultStart, double defaultEnd) {
  if (vertex.StartWidth != 0 || vertex.EndWidth != 0) return;
  vertex.StartWidth = defaultStart;
  vertex.EndWidth = defaultEnd;
}

// A LWPOLYLINE's vertices from its repeated groups: each x (10) opens a
// vertex, and the groups after it up to the next x belong to it. The count
// (90) is not trusted. A coordinate that is not a number leaves its
// vertex's segments out.
Chain LwPolylineChain(const DxfEntity& polyline) {
  using namespace LwPolylinePositions;
  Chain chain;
  chain.Closed = (ReadFlags(polyline, Flags) & kClosed) != 0;
  for (const DxfGroup& group : RepeatedGroupsOf(polyline)) {
    const double number = group.Value.AsNumber().value_or(kNotANumber);
    if (group.Code == 10) {
      chain.Vertices.push_back({{number, 0}});
      continue;
    }
    if (chain.Vertices.empty()) continue;
    PolylineVertex& vertex = chain.Vertices.back();
    switch (group.Code) {
      case 20: vertex.At.Y = number; break;
      case 40: vertex.StartWidth = std::isfinite(number) ? number : 0; break;
      case 41: vertex.EndWidth = std::isfinite(number) ? number : 0; break;
      case 42: vertex.Bulge = std::isfinite(number) ? number : 0; break;
      default: break;
    }
  }
  const double constantWidth = NumberOr(polyline, ConstantWidth, 0);
  for (PolylineVertex& vertex : chain.Vertices) TakeWidthsOrDefaults(vertex, constantWidth, constantWidth);
  return chain;
}

// A POLYLINE's chain through its VERTEX records, leaving out the control
// points of a spline fit, which the curve does not pass through.
Chain PolylineChain(const EntityPlace& place) {
  const DxfEntity& polyline = place.Entity();
  Chain chain;
  chain.Closed = (ReadFlags(polyline, PolylinePositions::Flags) & kClosed) != 0;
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

double WiderEnd(const PolylineVertex& vertex) {
  const double start = std::fabs(vertex.StartWidth), end = std::fabs(vertex.EndWidth);
  return std::fmax(std::isfinite(start) ? start : 0, std::isfinite(end) ? end : 0);
}

// The box of segment i with its arc and half its wider end all round.
Box SegmentBox(const Chain& chain, size_t i) {
  const PolylineVertex& from = chain.SegmentStart(i);
  Box box = BulgeBox(from.At, chain.SegmentEnd(i), from.Bulge);
  if (box.Empty()) return box;
  const double half = WiderEnd(from) / 2;
  box.Extend(box.MinX - half, box.MinY - half);
  box.Extend(box.MaxX + half, box.MaxY + half);
  return box;
}

Box ChainBox(const Chain& chain) {
  Box box;
  for (const PolylineVertex& vertex : chain.Vertices) box.Extend(vertex.At.X, vertex.At.Y);
  for (size_t i = 0; i < chain.SegmentCount(); ++i) box.Extend(SegmentBox(chain, i));
  return box;
}

// The size of a pixel in the units of the entity's list, under the larger
// stretch of the map; 0 (the finest chain) when there is none.
double ListUnitsPerPixel(const DrawContext& context) {
  const double stretch = std::fmax(context.Map.ScaleAlongX(), context.Map.ScaleAlongY());
  const double units = context.UnitsPerPixel / stretch;
  return std::isfinite(units) && units > 0 ? units : 0;
}

// Farther out than any drawing reaches, and well inside what a surface's
// single-precision coordinates hold.
constexpr double kFarthest = 1e18;

bool WithinReach(const Box& box) {
  return !box.Empty() && box.MinX > -kFarthest && box.MinY > -kFarthest && box.MaxX < kFarthest &&
         box.MaxY < kFarthest;
}

// Whether segment i reaches into the view and stays within reach.
bool SegmentShows(const DrawContext& context, const Chain& chain, size_t i) {
  const Box box = context.Map.Apply(SegmentBox(chain, i));
  return box.Intersects(context.Visible) && WithinReach(box);
}

// Each segment that shows: as a filled band where it is wider than a pixel,
// else as its line or flattened arc. Flattened before mapping, so that any
// map (mirrored, skewed) carries the arcs along.
void DrawChain(const DrawContext& context, const Chain& chain) {
  const double pixel = ListUnitsPerPixel(context);
  std::vector<Point> mapped;
  for (size_t i = 0; i < chain.SegmentCount(); ++i) {
    if (!SegmentShows(context, chain, i)) continue;
    const PolylineVertex& from = chain.SegmentStart(i);
    const Point to = chain.SegmentEnd(i);
    const bool wide = WiderEnd(from) > pixel;
    if (!wide && from.Bulge == 0) {  // most segments: a line between two points
      if (!IsFinite(from.At) || !IsFinite(to)) continue;
      const Point a = context.Map.Apply(from.At.X, from.At.Y), b = context.Map.Apply(to.X, to.Y);
      DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
      continue;
    }
    mapped.clear();
    if (wide) {
      for (const Point& corner : SegmentBand(from.At, to, from.Bulge, from.StartWidth, from.EndWidth, pixel))
        mapped.push_back(context.Map.Apply(corner.X, corner.Y));
      if (!mapped.empty()) {
        DrawPolygon(context.Surface, mapped, context.Color);
        continue;
      }
    }
    FlattenBulge(from.At, to, from.Bulge, pixel, [&](Point p) { mapped.push_back(context.Map.Apply(p.X, p.Y)); });
    for (size_t k = 1; k < mapped.size(); ++k)
      DrawLine(context.Surface, mapped[k - 1].X, mapped[k - 1].Y, mapped[k].X, mapped[k].Y, context.Color);
  }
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

}  // namespace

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

Box LwPolylineBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return ChainBox(LwPolylineChain(place.Entity()));
}

void DrawLwPolylineEntity(const DrawContext& context, const EntityPlace& place) {
  DrawChain(context, LwPolylineChain(place.Entity()));
}

}  // namespace DXF
