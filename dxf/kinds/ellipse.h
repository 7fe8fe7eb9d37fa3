#pragma once

// ELLIPSE, in world coordinates: its centre, the end of its major axis
// relative to the centre, the minor/major ratio and the parameters (in
// radians) it runs from and to. Its extrusion only turns its minor axis.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_ELLIPSE_POSITIONS(P) \
  P(CentreX, 10)                      \
  P(CentreY, 20)                      \
  P(MajorX, 11)                       \
  P(MajorY, 21)                       \
  P(Ratio, 40)                        \
  P(StartParameter, 41)               \
  P(EndParameter, 42)                 \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(EllipsePositions, PELLORIN_ELLIPSE_POSITIONS)

KindLayout EllipseKindLayout();

}  // namespace DXF
