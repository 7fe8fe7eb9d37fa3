#pragma once

// XLINE and RAY: a base point and a direction; an XLINE runs both ways from
// its base, a RAY from its base on.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_XLINE_POSITIONS(P) \
  P(BaseX, 10)                      \
  P(BaseY, 20)                      \
  P(DirectionX, 11)                 \
  P(DirectionY, 21)
PELLORIN_DECLARE_POSITIONS(XLinePositions, PELLORIN_XLINE_POSITIONS)

KindLayout XLineKindLayout();
KindLayout RayKindLayout();

}  // namespace DXF
