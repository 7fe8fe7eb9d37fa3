// The boxes and draw functions of the curved kinds: CIRCLE, ARC, ELLIPSE and
// SPLINE. A circle or an arc under a similarity stays the surface's own
// circle or arc; under any other mapping, and for every ellipse, the curve is
// drawn as segments through its mapped centre and conjugate semi-diameters,
// as many as a pixel's tolerance needs.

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

// The centre give or take the radius.
Box BoxAround(Point centre, double radius) {
  Box box;
  radius = std::fabs(radius);
  box.Extend(centre.X - radius, centre.Y - radius);
  box.Extend(centre.X + radius, centre.Y + radius);
  return box;
}

// An ellipse, or a circle, as the curve centre + cos t · U + sin t · V for t
// from Start to End.
struct ConjugateArc {
  Point Centre, U, V;
  double Start = 0, End = 2 * kPi;
};

// The longer semi-axis of the ellipse centre + cos t · u + sin t · v: the
// square root of the larger eigenvalue of (u v)(u v)ᵀ.
double SemiMajor(Point u, Point v) {
  const double uu = u.X * u.X + u.Y * u.Y, vv = v.X * v.X + v.Y * v.Y, uv = u.X * v.X + u.Y * v.Y;
  return std::sqrt((uu + vv) / 2 + std::hypot((uu - vv) / 2, uv));
}

// The arc drawn under the context's mapping, in segments within a pixel of
// it, those outside the view left out.
void DrawMappedArc(const DrawContext& context, const ConjugateArc& arc) {
  const Mapping& m = context.Map;
  const Point centre = m.Apply(arc.Centre.X, arc.Centre.Y);
  const Point u = m.ApplyToVector(arc.U.X, arc.U.Y), v = m.ApplyToVector(arc.V.X, arc.V.Y);
  // A chord of a parameter step strays from the curve by at most what it
  // would from a circle of the longer semi-axis.
  const int steps = ArcChordCount(SemiMajor(u, v), kPi, context.UnitsPerPixel);
  DrawConjugateEllipse(context.Surface, centre, u, v, arc.Start, arc.End, steps, &context.Visible, context.Color);
}

// The box of the arc: as an elliptical arc with perpendicular axes, the image
// of a unit circle's arc under the map that takes its radii to U and V.
Box ConjugateArcBox(const ConjugateArc& arc) {
  const Mapping onto = Mapping::FromMatrix(arc.U.X, arc.V.X, arc.U.Y, arc.V.Y, arc.Centre.X, arc.Centre.Y);
  const EllipticArc axes = MapEllipticArc(onto, {{0, 0}, {1, 0}, 1, arc.Start, arc.End});
  return EllipticalArcBox(axes.Centre, axes.Major, axes.Ratio, axes.Start, axes.End);
}

// The sweep of an ARC in degrees, as CircularArcBox reads its angles: 0 for
// equal angles, a whole turn for angles whole turns apart.
double ArcSweepDegrees(double start, double end) {
  double sweep = std::fmod(end - start, 360.0);
  if (sweep < 0) sweep += 360;
  if (!std::isfinite(sweep) || (sweep == 0 && start != end)) sweep = 360;
  return sweep;
}

// The circle of `radius` about `centre` from `start` radians through `sweep`.
ConjugateArc CircularArc(Point centre, double radius, double start, double sweep) {
  radius = std::fabs(radius);
  return {centre, {radius, 0}, {0, radius}, start, start + sweep};
}

// The ellipse of an ELLIPSE in plan. Its centre and major axis are world
// points; its minor axis is the extrusion × the major axis, scaled by the
// ratio, so that an extrusion of (0, 0, -1) turns it clockwise and a tilted
// one shows it foreshortened. The major axis's z, which is not read, is the
// one that keeps it in the plane of the extrusion.
ConjugateArc EllipseOf(const DxfEntity& e) {
  using namespace EllipsePositions;
  ConjugateArc arc;
  arc.Centre = {Number(e, CentreX), Number(e, CentreY)};
  arc.U = {Number(e, MajorX), Number(e, MajorY)};
  const double ratio = Number(e, Ratio);
  double nx = FixedNumber(e, ExtrusionX).value_or(0), ny = FixedNumber(e, ExtrusionY).value_or(0);
  double nz = FixedNumber(e, ExtrusionZ).value_or(1);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!std::isfinite(length) || length == 0) {
    nx = 0, ny = 0, nz = 1;
  } else {
    nx /= length, ny /= length, nz /= length;
  }
  double mz = std::fabs(nz) > 1e-9 ? -(nx * arc.U.X + ny * arc.U.Y) / nz : 0;
  if (!std::isfinite(mz)) mz = 0;
  arc.V = {ratio * (ny * mz - nz * arc.U.Y), ratio * (nz * arc.U.X - nx * mz)};
  const ParameterSpan span = NormaliseEllipseParameters(Number(e, StartParameter), Number(e, EndParameter));
  arc.Start = span.Start;
  arc.End = span.End;
  return arc;
}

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

}  // namespace

Box CircleBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  using namespace CirclePositions;
  const DxfEntity& e = place.Entity();
  return BoxAround({Number(e, CentreX), Number(e, CentreY)}, Number(e, Radius));
}

Box ArcBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  using namespace ArcPositions;
  const DxfEntity& e = place.Entity();
  return CircularArcBox({Number(e, CentreX), Number(e, CentreY)}, std::fabs(Number(e, Radius)),
                        Number(e, StartAngle), Number(e, EndAngle));
}

Box EllipseBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return ConjugateArcBox(EllipseOf(place.Entity()));
}

Box SplineEntityBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return SplineBox(SplineOf(place.Entity()));
}

void DrawCircleEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace CirclePositions;
  const DxfEntity& e = place.Entity();
  double x = 0, y = 0, r = 0;
  ReadNumber(e, CentreX, x);
  ReadNumber(e, CentreY, y);
  ReadNumber(e, Radius, r);
  if (!context.Map.IsUniform()) return DrawMappedArc(context, CircularArc({x, y}, r, 0, 2 * kPi));
  const Point centre = context.Map.Apply(x, y);
  DrawCircle(context.Surface, centre.X, centre.Y, std::fabs(r * context.Map.ScaleAlongX()), context.Color);
}

void DrawArcEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace ArcPositions;
  const DxfEntity& e = place.Entity();
  double x = 0, y = 0, r = 0, s = 0, t = 0;
  ReadNumber(e, CentreX, x);
  ReadNumber(e, CentreY, y);
  ReadNumber(e, Radius, r);
  ReadNumber(e, StartAngle, s);
  ReadNumber(e, EndAngle, t);
  // Angles count modulo a turn: an end of 901° ends the arc at 181°, as its
  // box has it, not a turn and a half on.
  const double sweep = ArcSweepDegrees(s, t);
  const Mapping& m = context.Map;
  if (!m.IsUniform()) {
    if (sweep > 0) DrawMappedArc(context, CircularArc({x, y}, r, DegreesToRadians(s), DegreesToRadians(sweep)));
    return;
  }
  t = s + sweep;
  const Point centre = m.Apply(x, y);
  // A mirror turns the arc the other way round: its ends change places.
  if (m.FlipsX() && m.FlipsY()) {
    s += 180, t += 180;
  } else if (m.FlipsX()) {
    SwapValues(s, t);
    s = 180 - s, t = 180 - t;
  } else if (m.FlipsY()) {
    SwapValues(s, t);
    s = -s, t = -t;
  }
  const double turn = RadiansToDegrees(m.Turn());
  DrawArc(context.Surface, centre.X, centre.Y, std::fabs(r * m.ScaleAlongX()), s + turn, t + turn, context.Color);
}

void DrawEllipseEntity(const DrawContext& context, const EntityPlace& place) {
  DrawMappedArc(context, EllipseOf(place.Entity()));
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

}  // namespace DXF
