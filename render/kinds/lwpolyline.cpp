// LWPOLYLINE: a chain of straight and bulged segments (chains.h) from its
// repeated groups. Its vertices are snap points.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "render/chains.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

constexpr uint32_t kClosed = 1;           // of the flags (70)
constexpr uint32_t kPatternRunsOn = 128;  // the linetype's pattern runs on across the vertices

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

double NumberOr(const DxfEntity& entity, size_t k, double fallback) {
  ReadNumber(entity, k, fallback);
  return fallback;
}

// A LWPOLYLINE's vertices from its repeated groups: each x (10) opens a
// vertex, and the groups after it up to the next x belong to it. The count
// (90) is not trusted. A coordinate that is not a number leaves its
// vertex's segments out.
Chain LwPolylineChain(const DxfEntity& polyline) {
  using namespace LwPolylinePositions;
  Chain chain;
  chain.Closed = (ReadFlags(polyline, Flags) & kClosed) != 0;
  chain.PatternRunsOn = (ReadFlags(polyline, Flags) & kPatternRunsOn) != 0;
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

Box LwPolylineBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return ChainBox(LwPolylineChain(place.Entity()));
}

void DrawLwPolylineEntity(const DrawContext& context, const EntityPlace& place) {
  DrawChain(context, LwPolylineChain(place.Entity()));
}

// Its vertices, each an x (10) and the y (20) after it.
void LwPolylineSnapPoints(const DxfEntity& polyline, std::vector<SnapPoint>& points) {
  std::optional<double> x;
  for (const DxfGroup& group : RepeatedGroupsOf(polyline)) {
    if (group.Code == 10) {
      x = group.Value.AsNumber();
    } else if (group.Code == 20 && x) {
      if (const std::optional<double> y = group.Value.AsNumber()) points.push_back({{*x, *y}, SnapKind::End});
      x.reset();
    }
  }
}

void LwPolylineFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  AppendChainFacts(LwPolylineChain(place.Entity()), facts);
}

bool LwPolylineOutline(const DxfEntity& polyline, double tolerance, std::vector<Point>& outline) {
  const Chain chain = LwPolylineChain(polyline);
  if (!chain.Closed) return false;
  std::vector<Point> points;
  const auto keep = [&](Point p) {
    if (points.empty() || p.X != points.back().X || p.Y != points.back().Y) points.push_back(p);
  };
  for (size_t i = 0; i < chain.SegmentCount(); ++i)
    FlattenBulge(chain.SegmentStart(i).At, chain.SegmentEnd(i), chain.SegmentStart(i).Bulge, tolerance, keep);
  if (points.size() > 1 && points.front().X == points.back().X && points.front().Y == points.back().Y) points.pop_back();
  outline = std::move(points);
  return true;
}

}  // namespace

extern constinit const KindRendering kLwPolylineRendering = {
    .Bounds = LwPolylineBox, .Draw = DrawLwPolylineEntity, .DashedByLinetype = true, .Snaps = LwPolylineSnapPoints,
    .GeometryFacts = LwPolylineFacts, .Outline = LwPolylineOutline};

}  // namespace DXF
