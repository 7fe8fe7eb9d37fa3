// MLINE: each element of its style a line along the vertices at its offset,
// mitred by the vertices' miter vectors, with the caps and the fill the
// style asks for.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// A miter never stretches an element's offset more than this many times,
// however nearly it runs along its segment.
constexpr double kLongestMiter = 8;

struct MLineVertex {
  Point At{kNotANumber, kNotANumber};
  Point Direction{kNotANumber, kNotANumber};
  Point Miter{kNotANumber, kNotANumber};
};

Point Unit(Point v) {
  const double length = std::hypot(v.X, v.Y);
  return length > 0 && std::isfinite(length) ? Point{v.X / length, v.Y / length} : Point{kNotANumber, kNotANumber};
}

Point LeftOf(Point direction) { return {-direction.Y, direction.X}; }

// Each 11 opens a vertex and the 21, 12, 22, 13 and 23 after it complete it.
std::vector<MLineVertex> VerticesOf(const DxfEntity& mline) {
  using namespace MLinePositions;
  std::vector<MLineVertex> vertices;
  for (const DxfGroup& group : RepeatedGroupsOf(mline)) {
    const double number = group.Value.AsNumber().value_or(kNotANumber);
    if (group.Code == VertexX) {
      vertices.push_back({});
      vertices.back().At.X = number;
      continue;
    }
    if (vertices.empty()) continue;
    MLineVertex& vertex = vertices.back();
    switch (group.Code) {
      case VertexY: vertex.At.Y = number; break;
      case DirectionX: vertex.Direction.X = number; break;
      case DirectionY: vertex.Direction.Y = number; break;
      case MiterX: vertex.Miter.X = number; break;
      case MiterY: vertex.Miter.Y = number; break;
      default: break;
    }
  }
  std::erase_if(vertices, [](const MLineVertex& v) { return !IsFinite(v.At); });
  return vertices;
}

// Directions and miters the file leaves out (or gives as no unit vector)
// worked out from the segments: the miter halves the turn at a vertex.
void CompleteVertices(std::vector<MLineVertex>& vertices, bool closed) {
  const size_t n = vertices.size();
  std::vector<Point> segment(n, {kNotANumber, kNotANumber});
  for (size_t k = 0; k < n; ++k) {
    const size_t next = k + 1 < n ? k + 1 : (closed ? 0 : k);
    if (next != k) segment[k] = Unit({vertices[next].At.X - vertices[k].At.X, vertices[next].At.Y - vertices[k].At.Y});
  }
  for (size_t k = 0; k < n; ++k) {
    MLineVertex& vertex = vertices[k];
    vertex.Direction = Unit(vertex.Direction);
    if (!IsFinite(vertex.Direction)) vertex.Direction = IsFinite(segment[k]) ? segment[k] : (k > 0 ? segment[k - 1] : Point{1, 0});
    if (!IsFinite(vertex.Direction)) vertex.Direction = {1, 0};
    vertex.Miter = Unit(vertex.Miter);
    if (IsFinite(vertex.Miter)) continue;
    const size_t previous = k > 0 ? k - 1 : (closed ? n - 1 : k);
    const Point in = IsFinite(segment[previous]) && previous != k ? segment[previous] : vertex.Direction;
    const Point left = Unit({LeftOf(in).X + LeftOf(vertex.Direction).X, LeftOf(in).Y + LeftOf(vertex.Direction).Y});
    vertex.Miter = IsFinite(left) ? left : LeftOf(vertex.Direction);
  }
}

// How far along its miter a vertex puts the line `offset` to the left of its
// direction: the offset stretched so that the line keeps its distance.
Point ElementPoint(const MLineVertex& vertex, double offset) {
  const double along = vertex.Miter.X * LeftOf(vertex.Direction).X + vertex.Miter.Y * LeftOf(vertex.Direction).Y;
  const double stretch = std::fabs(along) < 1 / kLongestMiter ? std::copysign(kLongestMiter, along) : 1 / along;
  const double distance = offset * (std::isfinite(stretch) ? stretch : 1);
  return {vertex.At.X + vertex.Miter.X * distance, vertex.At.Y + vertex.Miter.Y * distance};
}

// The multiline as lines: each element's points at every vertex, in the
// element order of the style, and what of the style it draws.
struct MLineShape {
  std::vector<std::vector<Point>> Elements;  // by element, the point at each vertex
  std::vector<double> Offsets;               // by element, scaled and justified
  std::vector<int32_t> Colors;               // by element, its colour number
  const DxfMlineStyle* Style = nullptr;
  bool Closed = false, StartCaps = true, EndCaps = true;
};

MLineShape ShapeOf(const PreparedDrawing& drawing, const DxfEntity& mline) {
  using namespace MLinePositions;
  MLineShape shape;
  const DxfMlineStyle* found = FindMlineStyle(drawing.Model().MlineStyles, mline);
  shape.Style = found && !found->Elements.empty() ? found : &StandardMlineStyle();
  const uint32_t flags = ReadFlags(mline, Flags);
  shape.Closed = (flags & Closed) != 0;
  shape.StartCaps = !shape.Closed && (flags & NoStartCaps) == 0;
  shape.EndCaps = !shape.Closed && (flags & NoEndCaps) == 0;
  std::vector<MLineVertex> vertices = VerticesOf(mline);
  CompleteVertices(vertices, shape.Closed);
  if (vertices.empty()) return shape;
  double scale = Number(mline, Scale);
  if (!std::isfinite(scale)) scale = 1;
  double highest = -kNotANumber, lowest = kNotANumber;
  for (const DxfMlineElement& element : shape.Style->Elements) {
    highest = std::isnan(highest) ? element.Offset : std::max(highest, element.Offset);
    lowest = std::isnan(lowest) ? element.Offset : std::min(lowest, element.Offset);
  }
  const double justification = Number(mline, Justification);
  const double shift = justification == Top ? highest : justification == Bottom ? lowest : 0;
  for (const DxfMlineElement& element : shape.Style->Elements) {
    const double offset = (element.Offset - shift) * scale;
    if (!std::isfinite(offset)) continue;
    std::vector<Point>& points = shape.Elements.emplace_back();
    for (const MLineVertex& vertex : vertices) points.push_back(ElementPoint(vertex, offset));
    shape.Offsets.push_back(offset);
    shape.Colors.push_back(element.Color);
  }
  return shape;
}

// The elements from the outermost on the left to the outermost on the right.
std::vector<size_t> ByOffset(const MLineShape& shape) {
  std::vector<size_t> order(shape.Elements.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shape.Offsets[a] > shape.Offsets[b]; });
  return order;
}

// The caps at one end (`first` the start): straight across the outermost
// elements, and half circles joining the outermost pair (outer arc) and the
// pairs inside it (inner arcs), bulging away from the multiline.
void CapsAt(const MLineShape& shape, bool start, const std::function<void(Point, Point)>& line,
            const std::function<void(Point, Point, bool)>& halfCircle) {
  const uint32_t flags = shape.Style->Flags;
  const std::vector<size_t> order = ByOffset(shape);
  if (order.size() < 2 || shape.Elements[0].empty()) return;
  const auto at = [&](size_t element) { return start ? shape.Elements[element].front() : shape.Elements[element].back(); };
  const Point left = at(order.front()), right = at(order.back());
  if (flags & (start ? DxfMlineStyle::StartLine : DxfMlineStyle::EndLine)) line(left, right);
  if (flags & (start ? DxfMlineStyle::StartOuterArc : DxfMlineStyle::EndOuterArc)) halfCircle(left, right, start);
  if (flags & (start ? DxfMlineStyle::StartInnerArcs : DxfMlineStyle::EndInnerArcs))
    for (size_t k = 1; k + 1 < order.size() - k; ++k) halfCircle(at(order[k]), at(order[order.size() - 1 - k]), start);
}

// The half circle on the diameter from `left` to `right`, on the side behind
// the start or beyond the end; as points, for the box and the fill alike.
std::vector<Point> HalfCirclePoints(Point left, Point right, bool start, int steps = 24) {
  const Point centre = {(left.X + right.X) / 2, (left.Y + right.Y) / 2};
  const double radius = PointDistance(left, right) / 2;
  const double from = std::atan2(left.Y - centre.Y, left.X - centre.X);
  // From the left element the multiline's start lies behind: turning
  // counter-clockwise from the left end of the diameter goes back past the start.
  const double sweep = start ? kPi : -kPi;
  std::vector<Point> points;
  for (int k = 0; k <= steps; ++k) {
    const double angle = from + sweep * k / steps;
    points.push_back({centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)});
  }
  return points;
}

Box MLineBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  const MLineShape shape = ShapeOf(drawing, place.Entity());
  Box box;
  for (const std::vector<Point>& element : shape.Elements)
    for (const Point& p : element)
      if (IsFinite(p)) box.Extend(p.X, p.Y);
  // A cap's arc reaches half the multiline's width beyond its end.
  const auto halfCircle = [&](Point a, Point b, bool start) {
    for (const Point& p : HalfCirclePoints(a, b, start, 4))
      if (IsFinite(p)) box.Extend(p.X, p.Y);
  };
  const auto line = [](Point, Point) {};
  if (shape.StartCaps) CapsAt(shape, true, line, halfCircle);
  if (shape.EndCaps) CapsAt(shape, false, line, halfCircle);
  return box;
}

Rgb ElementColor(const DrawContext& context, int32_t number) {
  if (number <= 0 || number >= 256) return context.Color;
  if (number == 7) return ForegroundColor(context.Colors.Back);
  return context.Colors.Scheme == ColorScheme::Cad ? AciPaletteColor(number)
                                                   : ViewerColorOn(AciToColor(double(number)), context.Colors.Back);
}

void DrawMLineEntity(const DrawContext& context, const EntityPlace& place) {
  const MLineShape shape = ShapeOf(context.Drawing, place.Entity());
  const auto mapped = [&](Point p) { return context.Map.Apply(p.X, p.Y); };
  const auto line = [&](Point a, Point b, Rgb color) {
    if (!IsFinite(a) || !IsFinite(b)) return;
    const Point p = mapped(a), q = mapped(b);
    DrawLine(context.Surface, p.X, p.Y, q.X, q.Y, color);
  };
  const std::vector<size_t> order = ByOffset(shape);
  if ((shape.Style->Flags & DxfMlineStyle::Filled) && order.size() >= 2) {
    std::vector<Point> outline;
    for (const Point& p : shape.Elements[order.front()]) outline.push_back(mapped(p));
    const std::vector<Point>& right = shape.Elements[order.back()];
    for (auto p = right.rbegin(); p != right.rend(); ++p) outline.push_back(mapped(*p));
    if (std::all_of(outline.begin(), outline.end(), [](Point p) { return IsFinite(p); }))
      DrawPolygon(context.Surface, outline, ElementColor(context, shape.Style->FillColor));
  }
  for (size_t e = 0; e < shape.Elements.size(); ++e) {
    const std::vector<Point>& points = shape.Elements[e];
    const Rgb color = ElementColor(context, shape.Colors[e]);
    for (size_t k = 1; k < points.size(); ++k) line(points[k - 1], points[k], color);
    if (shape.Closed && points.size() > 2) line(points.back(), points.front(), color);
  }
  const auto capLine = [&](Point a, Point b) { line(a, b, context.Color); };
  const auto halfCircle = [&](Point a, Point b, bool start) {
    const std::vector<Point> arc = HalfCirclePoints(a, b, start);
    for (size_t k = 1; k < arc.size(); ++k) line(arc[k - 1], arc[k], context.Color);
  };
  if (shape.StartCaps) CapsAt(shape, true, capLine, halfCircle);
  if (shape.EndCaps) CapsAt(shape, false, capLine, halfCircle);
}

}  // namespace

extern constinit const KindRendering kMLineRendering = {.Bounds = MLineBox, .Draw = DrawMLineEntity};

}  // namespace DXF
