// POINT: the figure the header's $PDMODE and $PDSIZE ask for, a dot unless
// they ask for another.

#include <cmath>
#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

constexpr int kShapeBits = 31, kCircled = 32, kSquared = 64;
enum PointShape { kDot = 0, kNothing = 1, kPlus = 2, kCross = 3, kTick = 4 };

// The share of the view's height a figure spans when $PDSIZE is 0.
constexpr double kDefaultViewShare = 0.05;

// Whether a point is drawn as more than a dot.
bool HasFigure(int mode) { return (mode & (kCircled | kSquared)) != 0 || (mode & kShapeBits) >= kPlus; }

bool SizedByTheViewOf(const PreparedDrawing& drawing) {
  return HasFigure(drawing.Model().PointMode) && !(drawing.Model().PointSize > 0);
}

// The drawing units a figure spans: $PDSIZE where it is positive, else its
// share of the view's height.
double FigureSize(const DrawContext& context) {
  const double size = context.Drawing.Model().PointSize;
  if (size > 0) return size;
  const double share = size < 0 ? -size / 100 : kDefaultViewShare;
  return share * (context.Visible.MaxY - context.Visible.MinY);
}

// Empty for a point the mode draws nothing of, which then is no speck either.
Box PointBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  const Point point = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  Box box;
  if (drawing.Model().PointMode == kNothing) return box;
  box.Extend(point.X, point.Y);
  const double size = drawing.Model().PointSize;
  if (HasFigure(drawing.Model().PointMode) && size > 0) {
    box.Extend(point.X - size / 2, point.Y - size / 2);
    box.Extend(point.X + size / 2, point.Y + size / 2);
  }
  return box;
}

// A figure of absolute size is placed by the mapping as the point is; one
// sized by the view keeps that size wherever the point is inserted.
void DrawPointEntity(const DrawContext& context, const EntityPlace& place) {
  const int mode = context.Drawing.Model().PointMode;
  const Point point = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  const Point at = context.Map.Apply(point.X, point.Y);
  const int shape = mode & kShapeBits;
  if (shape == kDot) context.Surface.PSet(float(at.X), float(-at.Y), context.Color);
  if (!HasFigure(mode)) return;
  const double half = FigureSize(context) / 2;
  const bool mapped = context.Drawing.Model().PointSize > 0;
  const auto corner = [&](double dx, double dy) {
    return mapped ? context.Map.Apply(point.X + dx, point.Y + dy) : Point{at.X + dx, at.Y + dy};
  };
  const auto line = [&](Point a, Point b) { DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color); };
  if (shape == kPlus) {
    line(corner(-half, 0), corner(half, 0));
    line(corner(0, -half), corner(0, half));
  } else if (shape == kCross) {
    line(corner(-half, -half), corner(half, half));
    line(corner(-half, half), corner(half, -half));
  } else if (shape == kTick) {
    line(at, corner(0, half));
  }
  if (mode & kCircled) {
    const double radius = mapped ? half * std::sqrt(std::fabs(context.Map.Determinant())) : half;
    DrawCircle(context.Surface, at.X, at.Y, radius, context.Color);
  }
  if (mode & kSquared) {
    const Point square[] = {corner(-half, -half), corner(half, -half), corner(half, half), corner(-half, half)};
    for (size_t k = 0; k < 4; ++k) line(square[k], square[(k + 1) % 4]);
  }
}

bool PointSizedByTheView(const PreparedDrawing& drawing, const DxfEntity&) { return SizedByTheViewOf(drawing); }

void PointFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const Point at = PointAt(place.Entity(), PointPositions::X, PointPositions::Y);
  facts.push_back({"Location", FactKind::Point, at.X, at.Y});
}

}  // namespace

extern constinit const KindRendering kPointRendering = {
    .Bounds = PointBox, .Draw = DrawPointEntity, .SizedByTheView = PointSizedByTheView, .GeometryFacts = PointFacts};

}  // namespace DXF
