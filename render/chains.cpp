#include "render/chains.h"

#include <cmath>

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

}  // namespace DXF

namespace DXF {

namespace {

// The turn of a bulged segment's arc, radians, counter-clockwise positive.
double BulgeTurn(double bulge) { return 4 * std::atan(bulge); }

// The length of the segment from p to q bulging by `bulge`.
double SegmentLength(Point p, Point q, double bulge) {
  const double chord = std::hypot(q.X - p.X, q.Y - p.Y);
  if (bulge == 0 || chord == 0) return chord;
  const double turn = std::fabs(BulgeTurn(bulge));
  return turn * chord / (2 * std::sin(turn / 2));
}

}  // namespace

double ChainLength(const Chain& chain) {
  double length = 0;
  for (size_t i = 0; i < chain.SegmentCount(); ++i)
    length += SegmentLength(chain.SegmentStart(i).At, chain.SegmentEnd(i), chain.SegmentStart(i).Bulge);
  return length;
}

double ChainSignedArea(const Chain& chain) {
  if (!chain.Closed || chain.SegmentCount() < 2) return 0;
  double area = 0;
  for (size_t i = 0; i < chain.SegmentCount(); ++i) {
    const Point p = chain.SegmentStart(i).At, q = chain.SegmentEnd(i);
    area += (p.X * q.Y - q.X * p.Y) / 2;
    const double bulge = chain.SegmentStart(i).Bulge, chord = std::hypot(q.X - p.X, q.Y - p.Y);
    if (bulge == 0 || chord == 0) continue;
    // The circular segment between the chord and the arc, on the side the arc turns to.
    const double turn = BulgeTurn(bulge), half = std::sin(turn / 2);
    const double radius = chord / (2 * std::fabs(half));
    area += radius * radius / 2 * (turn - std::sin(turn));
  }
  return area;
}

void AppendChainFacts(const Chain& chain, std::vector<GeometryFact>& facts) {
  facts.push_back({"Vertices", FactKind::Count, double(chain.Vertices.size())});
  for (size_t i = 0; i < chain.Vertices.size() && i < 50; ++i) {
    const PolylineVertex& vertex = chain.Vertices[i];
    facts.push_back({"Vertex " + std::to_string(i + 1), FactKind::Point, vertex.At.X, vertex.At.Y});
    if (vertex.Bulge != 0) facts.push_back({"  bulge", FactKind::Count, vertex.Bulge});
  }
  if (chain.Vertices.size() > 50) facts.push_back({"", FactKind::Text, 0, 0, "… and more vertices"});
  if (chain.Closed && chain.SegmentCount() >= 2) {
    facts.push_back({"Perimeter", FactKind::Length, ChainLength(chain)});
    facts.push_back({"Area", FactKind::Area, std::fabs(ChainSignedArea(chain))});
  } else {
    facts.push_back({"Length", FactKind::Length, ChainLength(chain)});
  }
}

}  // namespace DXF
