#pragma once

// HATCH: its pattern name, solid-fill flag, style (0 odd parity, 1
// outermost, 2 ignore), pattern type, angle and scale (1 unless given), the
// gradient's terms (its angle in radians) and name, and the elevation and
// extrusion, held once given. Repeated: the elevation point, the boundary
// paths and their edges, the pattern lines, the seed points and the
// gradient colours, decoded by DecodeHatch (dxf/hatch_shape.h). A hatch
// without a path that has an edge or two vertices is dropped; one whose
// boundary or pattern is broken is drawn and reported.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_HATCH_POSITIONS(P) \
  P(PatternName, 2)                 \
  P(SolidFill, 70)                  \
  P(Style, 75)                      \
  P(PatternType, 76)                \
  P(PatternAngle, 52)               \
  P(PatternScale, 41, 1)            \
  P(Gradient, 450)                  \
  P(GradientColors, 452)            \
  P(GradientAngle, 460)             \
  P(GradientShift, 461)             \
  P(GradientTint, 462)              \
  P(GradientName, 470)              \
  P(Elevation, 30, 0, kTrailing)    \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(HatchPositions, PELLORIN_HATCH_POSITIONS)

KindLayout HatchKindLayout();

}  // namespace DXF
