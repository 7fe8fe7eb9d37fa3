#pragma once

// ARC: the part of a circle from its start angle counter-clockwise to its
// end angle, in degrees, in its object coordinates.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_ARC_POSITIONS(P) \
  P(CentreX, 10)                  \
  P(CentreY, 20)                  \
  P(Radius, 40)                   \
  P(StartAngle, 50)               \
  P(EndAngle, 51)                 \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(ArcPositions, PELLORIN_ARC_POSITIONS)

KindLayout ArcKindLayout();

}  // namespace DXF
