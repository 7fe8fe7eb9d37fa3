// ELLIPSE: segments through its mapped centre and conjugate
// semi-diameters, as many as a pixel's tolerance needs; drawn within its box.

#include <cmath>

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

}  // namespace

extern constinit const KindRendering kEllipseRendering = {
    .Bounds = EllipseBox, .Draw = DrawEllipseEntity, .ThinWithinBox = true, .DashedByLinetype = true};

}  // namespace DXF
