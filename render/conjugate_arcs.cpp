#include "render/conjugate_arcs.h"

#include <cmath>

#include "render/curves.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The longer semi-axis of the ellipse centre + cos t · u + sin t · v: the
// square root of the larger eigenvalue of (u v)(u v)ᵀ.
double SemiMajor(Point u, Point v) {
  const double uu = u.X * u.X + u.Y * u.Y, vv = v.X * v.X + v.Y * v.Y, uv = u.X * v.X + u.Y * v.Y;
  return std::sqrt((uu + vv) / 2 + std::hypot((uu - vv) / 2, uv));
}

}  // namespace

void DrawMappedArc(const DrawContext& context, const ConjugateArc& arc) {
  const Mapping& m = context.Map;
  const Point centre = m.Apply(arc.Centre.X, arc.Centre.Y);
  const Point u = m.ApplyToVector(arc.U.X, arc.U.Y), v = m.ApplyToVector(arc.V.X, arc.V.Y);
  // A chord of a parameter step strays from the curve by at most what it
  // would from a circle of the longer semi-axis.
  const int steps = ArcChordCount(SemiMajor(u, v), kPi, context.UnitsPerPixel);
  DrawConjugateEllipse(context.Surface, centre, u, v, arc.Start, arc.End, steps, &context.Visible, context.Color);
}

// As an elliptical arc with perpendicular axes, the image of a unit circle's
// arc under the map that takes its radii to U and V.
Box ConjugateArcBox(const ConjugateArc& arc) {
  const Mapping onto = Mapping::FromMatrix(arc.U.X, arc.V.X, arc.U.Y, arc.V.Y, arc.Centre.X, arc.Centre.Y);
  const EllipticArc axes = MapEllipticArc(onto, {{0, 0}, {1, 0}, 1, arc.Start, arc.End});
  return EllipticalArcBox(axes.Centre, axes.Major, axes.Ratio, axes.Start, axes.End);
}

ConjugateArc CircularArc(Point centre, double radius, double start, double sweep) {
  radius = std::fabs(radius);
  return {centre, {radius, 0}, {0, radius}, start, start + sweep};
}

}  // namespace DXF
