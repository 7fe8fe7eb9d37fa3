#pragma once

// Curves drawn through their mapped centre and conjugate semi-diameters, as
// many segments as a pixel's tolerance needs: every ellipse, and a circle or
// an arc under a mapping that is no similarity (which the surface's own
// circles and arcs cannot take).

#include "render/entity_rendering.h"
#include "render/geometry.h"

namespace DXF {

// An ellipse, or a circle, as the curve centre + cos t · U + sin t · V for t
// from Start to End.
struct ConjugateArc {
  Point Centre, U, V;
  double Start = 0, End = 2 * kPi;
};

// The circle of `radius` about `centre` from `start` radians through `sweep`.
ConjugateArc CircularArc(Point centre, double radius, double start, double sweep);

// The arc drawn under the context's mapping, in segments within a pixel of
// it, those outside the view left out.
void DrawMappedArc(const DrawContext& context, const ConjugateArc& arc);

// The box of the arc, in the coordinates it is given in.
Box ConjugateArcBox(const ConjugateArc& arc);

}  // namespace DXF
