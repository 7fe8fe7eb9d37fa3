#pragma once

// POINT: one point in world coordinates.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_POINT_POSITIONS(P) \
  P(X, 10)                          \
  P(Y, 20)                          \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(PointPositions, PELLORIN_POINT_POSITIONS)

KindLayout PointKindLayout();

}  // namespace DXF
