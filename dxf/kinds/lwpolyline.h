#pragma once

// LWPOLYLINE: a chain with its flags (1: closed), a constant width and an
// elevation. Its vertices follow as repeated groups, each opened by its x
// (10) and followed by its y (20), start and end widths (40, 41) and bulge
// (42); the vertex count (90) is not kept, as the groups tell it.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_LWPOLYLINE_POSITIONS(P) \
  P(Flags, 70)                           \
  P(ConstantWidth, 43)                   \
  P(Elevation, 38)                       \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(LwPolylinePositions, PELLORIN_LWPOLYLINE_POSITIONS)

KindLayout LwPolylineKindLayout();

}  // namespace DXF
