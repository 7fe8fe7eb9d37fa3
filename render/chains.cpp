#include "render/chains.h"

#include <cmath>
#include <optional>
#include <vector>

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

// A join of two wide segments is mitred unless its point would reach
// farther from the vertex than this many times the wider band's width;
// beyond that it is bevelled, as CAD programs join wide polylines.
constexpr double kMiterLimit = 4;

// The direction in which segment i leaves its start (`atEnd` false) or
// reaches its end: its chord turned by half the arc's angle for a bulge.
Point SegmentTangent(const Chain& chain, size_t i, bool atEnd) {
  const PolylineVertex& from = chain.SegmentStart(i);
  const Point to = chain.SegmentEnd(i);
  const double length = PointDistance(from.At, to);
  if (!(length > 0) || !std::isfinite(length)) return {NAN, NAN};
  const Point chord = {(to.X - from.At.X) / length, (to.Y - from.At.Y) / length};
  const double halfAngle = std::isfinite(from.Bulge) ? 2 * std::atan(from.Bulge) : 0;
  const double turn = atEnd ? halfAngle : -halfAngle;
  return {chord.X * std::cos(turn) - chord.Y * std::sin(turn), chord.X * std::sin(turn) + chord.Y * std::cos(turn)};
}

// The half widths of segment i at its start and its end, as SegmentBand takes them.
double HalfWidthAt(const PolylineVertex& from, bool atEnd) {
  const double width = std::fabs(atEnd ? from.EndWidth : from.StartWidth);
  return std::isfinite(width) ? width / 2 : 0;
}

// What fills the notch between the bands of segment i and the next at the
// vertex they share, on the outer side of the turn: the quadrilateral up to
// the point where the two outer edges meet, or the triangle that cuts it off
// past the miter limit. Nothing for segments that run straight on, or back.
std::vector<Point> JoinPiece(const Chain& chain, size_t i, size_t next) {
  const Point vertex = chain.SegmentEnd(i);
  const Point in = SegmentTangent(chain, i, true), out = SegmentTangent(chain, next, false);
  const double cross = in.X * out.Y - in.Y * out.X, dot = in.X * out.X + in.Y * out.Y;
  if (!IsFinite(in) || !IsFinite(out) || !IsFinite(vertex) || std::fabs(cross) < 1e-9 || dot < -1 + 1e-9) return {};
  // A turn to the left opens the notch on the right.
  const double side = cross > 0 ? -1 : 1;
  const double inHalf = HalfWidthAt(chain.SegmentStart(i), true), outHalf = HalfWidthAt(chain.SegmentStart(next), false);
  const Point a = {vertex.X - side * in.Y * inHalf, vertex.Y + side * in.X * inHalf};
  const Point b = {vertex.X - side * out.Y * outHalf, vertex.Y + side * out.X * outHalf};
  // a + s·in meets b - u·out.
  const double s = ((b.X - a.X) * out.Y - (b.Y - a.Y) * out.X) / cross;
  const Point tip = {a.X + s * in.X, a.Y + s * in.Y};
  const double limit = kMiterLimit * 2 * std::fmax(inHalf, outHalf);
  if (s >= 0 && IsFinite(tip) && PointDistance(tip, vertex) <= limit) return {vertex, a, tip, b};
  return {vertex, a, b};
}

// The segment after segment i at the vertex it ends on; none at the end of an open chain.
std::optional<size_t> NextSegment(const Chain& chain, size_t i) {
  const size_t count = chain.SegmentCount();
  if (i + 1 < count) return i + 1;
  if (i + 1 == count && chain.Closed && count == chain.Vertices.size() && count > 1) return 0;
  return std::nullopt;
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
  for (size_t i = 0; i < chain.SegmentCount(); ++i) {
    box.Extend(SegmentBox(chain, i));
    const std::optional<size_t> next = NextSegment(chain, i);
    if (!next || WiderEnd(chain.SegmentStart(i)) == 0 || WiderEnd(chain.SegmentStart(*next)) == 0) continue;
    for (const Point& corner : JoinPiece(chain, i, *next)) box.Extend(corner.X, corner.Y);
  }
  return box;
}

namespace {

// The join after segment i, where it and the next are both wide.
void DrawJoinAfter(const DrawContext& context, const Chain& chain, size_t i, double pixel) {
  const std::optional<size_t> next = NextSegment(chain, i);
  if (!next || !(WiderEnd(chain.SegmentStart(*next)) > pixel)) return;
  std::vector<Point> piece = JoinPiece(chain, i, *next);
  if (piece.empty()) return;
  for (Point& corner : piece) corner = context.Map.Apply(corner.X, corner.Y);
  DrawPolygon(context.Surface, piece, context.Color);
}

}  // namespace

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
        DrawJoinAfter(context, chain, i, pixel);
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
