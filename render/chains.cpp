#include "render/chains.h"

#include <cmath>

#include "render/dash_pattern.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// Farther out than any drawing reaches, and well inside what a surface's
// single-precision coordinates hold.
constexpr double kFarthest = 1e18;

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

// The size of a pixel in the units of the entity's list, under the larger
// stretch of the map; 0 (the finest chain) when there is none.
double ListUnitsPerPixel(const DrawContext& context) {
  const double stretch = std::fmax(context.Map.ScaleAlongX(), context.Map.ScaleAlongY());
  const double units = context.UnitsPerPixel / stretch;
  return std::isfinite(units) && units > 0 ? units : 0;
}

// Whether segment i reaches into the view and stays within reach.
bool SegmentShows(const DrawContext& context, const Chain& chain, size_t i) {
  const Box box = context.Map.Apply(SegmentBox(chain, i));
  return box.Intersects(context.Visible) && WithinReach(box);
}

// A segment out of view still takes its length of a pattern that runs on.
void PassOverSegment(const DrawContext& context, const Chain& chain, size_t i) {
  const PolylineVertex& from = chain.SegmentStart(i);
  const Point a = context.Map.Apply(from.At.X, from.At.Y), b = context.Map.Apply(chain.SegmentEnd(i).X, chain.SegmentEnd(i).Y);
  const double chord = std::hypot(b.X - a.X, b.Y - a.Y);
  // An arc of bulge b spans 4 atan(b); its length is its chord by (angle / 2) / sin(angle / 2).
  const double half = 2 * std::atan(std::fabs(from.Bulge));
  const double length = half > 1e-9 ? chord * half / std::sin(half) : chord;
  context.Pattern->Advance(length, float(b.X), float(-b.Y));
}

}  // namespace

bool WithinReach(const Box& box) {
  return !box.Empty() && box.MinX > -kFarthest && box.MinY > -kFarthest && box.MaxX < kFarthest &&
         box.MaxY < kFarthest;
}

void TakeWidthsOrDefaults(PolylineVertex& vertex, double defaultStart, double defaultEnd) {
  if (vertex.StartWidth != 0 || vertex.EndWidth != 0) return;
  vertex.StartWidth = defaultStart;
  vertex.EndWidth = defaultEnd;
}

Box ChainBox(const Chain& chain) {
  Box box;
  for (const PolylineVertex& vertex : chain.Vertices) box.Extend(vertex.At.X, vertex.At.Y);
  for (size_t i = 0; i < chain.SegmentCount(); ++i) box.Extend(SegmentBox(chain, i));
  return box;
}

// Flattened before mapping, so that any map (mirrored, skewed) carries the arcs along.
void DrawChain(const DrawContext& context, const Chain& chain) {
  const double pixel = ListUnitsPerPixel(context);
  std::vector<Point> mapped;
  for (size_t i = 0; i < chain.SegmentCount(); ++i) {
    if (context.Pattern && !chain.PatternRunsOn) context.Pattern->StartAnew();
    if (!SegmentShows(context, chain, i)) {
      if (context.Pattern && chain.PatternRunsOn) PassOverSegment(context, chain, i);
      continue;
    }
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

}  // namespace DXF
