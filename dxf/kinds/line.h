#pragma once

// LINE: a segment from its start to its end point.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_LINE_POSITIONS(P) \
  P(StartX, 10)                    \
  P(StartY, 20)                    \
  P(EndX, 11)                      \
  P(EndY, 21)
PELLORIN_DECLARE_POSITIONS(LinePositions, PELLORIN_LINE_POSITIONS)

KindLayout LineKindLayout();

}  // namespace DXF
