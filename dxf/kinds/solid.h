#pragma once

// SOLID and TRACE: a filled triangle or quadrilateral through four corners
// (the last two one point for a triangle), in their object coordinates.
// 3DFACE (face3d.h) keeps its corners at the same positions.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

// The four corners of a SOLID, a TRACE or a 3DFACE.
#define PELLORIN_CORNERS(P) \
  P(FirstX, 10)             \
  P(FirstY, 20)             \
  P(SecondX, 11)            \
  P(SecondY, 21)            \
  P(ThirdX, 12)             \
  P(ThirdY, 22)             \
  P(FourthX, 13)            \
  P(FourthY, 23)

#define PELLORIN_SOLID_POSITIONS(P) \
  PELLORIN_CORNERS(P)               \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(SolidPositions, PELLORIN_SOLID_POSITIONS)

KindLayout SolidKindLayout();
KindLayout TraceKindLayout();

}  // namespace DXF
