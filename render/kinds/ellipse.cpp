// ELLIPSE: segments through its mapped centre and conjugate
// semi-diameters, as many as a pixel's tolerance needs; drawn within its box.

#include <cmath>
#include <numbers>

#include "render/conjugate_arcs.h"
#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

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

Box EllipseBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return ConjugateArcBox(EllipseOf(place.Entity()));
}

void DrawEllipseEntity(const DrawContext& context, const EntityPlace& place) {
  DrawMappedArc(context, EllipseOf(place.Entity()));
}

// Ramanujan's second approximation of an ellipse's perimeter, within a few parts in a million.
double EllipsePerimeter(double a, double b) {
  const double h = (a - b) * (a - b) / ((a + b) * (a + b));
  return std::numbers::pi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

void EllipseFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  using namespace EllipsePositions;
  const DxfEntity& e = place.Entity();
  const Point centre = PointAt(e, CentreX, CentreY), major = PointAt(e, MajorX, MajorY);
  const double a = std::hypot(major.X, major.Y), b = a * std::fabs(Number(e, Ratio));
  facts.push_back({"Centre", FactKind::Point, centre.X, centre.Y});
  facts.push_back({"Major axis end", FactKind::Point, centre.X + major.X, centre.Y + major.Y});
  facts.push_back({"Major radius", FactKind::Length, a});
  facts.push_back({"Minor radius", FactKind::Length, b});
  const double start = Number(e, StartParameter), end = Number(e, EndParameter);
  const double turn = 2 * std::numbers::pi;
  const bool whole = std::fabs(std::fmod(end - start, turn)) < 1e-9 && end != start;
  if (whole || (start == 0 && end == 0)) {
    facts.push_back({"Perimeter", FactKind::Length, EllipsePerimeter(a, b)});
    facts.push_back({"Area", FactKind::Area, std::numbers::pi * a * b});
  } else {
    facts.push_back({"Start parameter", FactKind::Angle, RadiansToDegrees(start)});
    facts.push_back({"End parameter", FactKind::Angle, RadiansToDegrees(end)});
  }
}

}  // namespace

extern constinit const KindRendering kEllipseRendering = {
    .Bounds = EllipseBox, .Draw = DrawEllipseEntity, .ThinWithinBox = true, .DashedByLinetype = true, .GeometryFacts = EllipseFacts};

}  // namespace DXF
