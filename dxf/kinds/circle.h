#pragma once

// CIRCLE: a centre and a radius in its object coordinates.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_CIRCLE_POSITIONS(P) \
  P(CentreX, 10)                     \
  P(CentreY, 20)                     \
  P(Radius, 40)                      \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(CirclePositions, PELLORIN_CIRCLE_POSITIONS)

KindLayout CircleKindLayout();

}  // namespace DXF
