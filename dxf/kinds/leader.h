#pragma once

// LEADER, in world coordinates: whether it has an arrowhead (71, 1 unless
// given), its path (72: 0 straight, 1 a spline through its vertices) and the
// height of its text; its vertices follow as repeated groups 10 and 20.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_LEADER_POSITIONS(P) \
  P(Arrowhead, 71, 1)                \
  P(TextHeight, 40)                  \
  P(PathType, 72)                    \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(LeaderPositions, PELLORIN_LEADER_POSITIONS)

KindLayout LeaderKindLayout();

}  // namespace DXF
