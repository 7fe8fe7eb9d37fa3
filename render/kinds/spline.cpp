// SPLINE: its curve flattened within a pixel and drawn as segments, within
// its box.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The curve of a SPLINE from its repeated groups, in the order they come:
// each 10 (11) starts a control (fit) point that the next 20 (21) completes.
// A value that is no number counts as not finite, which FlattenSpline refuses
// or repairs. A closed spline through fit points returns to its first one.
SplineCurve SplineOf(const DxfEntity& e) {
  using namespace SplinePositions;
  SplineCurve curve;
  const double degree = FixedNumber(e, Degree).value_or(0);
  curve.Degree = degree >= 0 && degree <= kMaxSplineDegree ? static_cast<int>(degree) : 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const DxfGroup& group : RepeatedGroupsOf(e)) {
    const double value = group.Value.AsNumber().value_or(nan);
    switch (group.Code) {
      case ControlX: curve.Controls.push_back({value, nan}); break;
      case ControlY:
        if (!curve.Controls.empty()) curve.Controls.back().Y = value;
        break;
      case Knot: curve.Knots.push_back(value); break;
      case Weight: curve.Weights.push_back(value); break;
      case FitX: curve.FitPoints.push_back({value, nan}); break;
      case FitY:
        if (!curve.FitPoints.empty()) curve.FitPoints.back().Y = value;
        break;
      default: break;
    }
  }
  const bool closed = (ReadFlags(e, Flags) & Closed) != 0;
  if (closed && curve.Controls.empty() && curve.FitPoints.size() > 1) curve.FitPoints.push_back(curve.FitPoints[0]);
  return curve;
}

// The tolerance in the entity's own units that stays within a pixel once the
// mapping has stretched it.
double ListTolerance(const DrawContext& context) {
  const double stretch = std::max(context.Map.ScaleAlongX(), context.Map.ScaleAlongY());
  return stretch > 0 && std::isfinite(stretch) ? context.UnitsPerPixel / stretch : context.UnitsPerPixel;
}

Box SplineEntityBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return SplineBox(SplineOf(place.Entity()));
}

// A spline refused by FlattenSpline (a degree or points it cannot draw) is
// left undrawn; the reader drops the ones it can tell cheaply.
void DrawSplineEntity(const DrawContext& context, const EntityPlace& place) {
  std::vector<Point> chain;
  (void)FlattenSpline(SplineOf(place.Entity()), ListTolerance(context), [&](Point p) {
    chain.push_back(context.Map.Apply(p.X, p.Y));
  });
  for (size_t k = 1; k < chain.size(); ++k)
    DrawLine(context.Surface, chain[k - 1].X, chain[k - 1].Y, chain[k].X, chain[k].Y, context.Color);
}

}  // namespace

extern constinit const KindRendering kSplineRendering = {
    .Bounds = SplineEntityBox, .Draw = DrawSplineEntity, .ThinWithinBox = true, .DashedByLinetype = true};

}  // namespace DXF
