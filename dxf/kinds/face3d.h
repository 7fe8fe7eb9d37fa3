#pragma once

// 3DFACE: the edges between four corners, kept as SOLID's (solid.h), and
// flags of the edges that are hidden (1, 2, 4, 8 for the first to the
// fourth); no extrusion.

#include "dxf/kinds/kind_positions.h"
#include "dxf/kinds/solid.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_FACE3D_POSITIONS(P) \
  PELLORIN_CORNERS(P)                \
  P(HiddenEdges, 70)
PELLORIN_DECLARE_POSITIONS(Face3DPositions, PELLORIN_FACE3D_POSITIONS)

static_assert(SolidPositions::FirstX == Face3DPositions::FirstX && SolidPositions::FourthY == Face3DPositions::FourthY);

KindLayout Face3DKindLayout();

}  // namespace DXF
