#pragma once

// DIMENSION, and ARC_DIMENSION and LARGE_RADIAL_DIMENSION, which share its
// groups and its drawing: the block that holds its lines and texts where they are drawn,
// and its points: the definition point, the middle of its text, the
// insertion point of clones and the definition points of its two extension
// lines.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_DIMENSION_POSITIONS(P) \
  P(BlockName, 2)                       \
  P(FirstPointX, 10)                    \
  P(FirstPointY, 20)                    \
  P(TextMiddleX, 11)                    \
  P(TextMiddleY, 21)                    \
  P(CloneInsertionX, 12)                \
  P(CloneInsertionY, 22)                \
  P(FirstExtensionX, 13)                \
  P(FirstExtensionY, 23)                \
  P(SecondExtensionX, 14)               \
  P(SecondExtensionY, 24)
PELLORIN_DECLARE_POSITIONS(DimensionPositions, PELLORIN_DIMENSION_POSITIONS)

KindLayout DimensionKindLayout();
KindLayout ArcDimensionKindLayout();
KindLayout LargeRadialDimensionKindLayout();

}  // namespace DXF
