#pragma once

// ACAD_TABLE: drawn from its anonymous block, placed at its insertion point
// and turned to its horizontal direction (1, 0 unless given). The block's
// name is its first group 2, kept as the first repeated group (BlockName):
// the text of a long cell goes on in further groups 2. A table without one
// is dropped.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_ACAD_TABLE_POSITIONS(P) \
  P(X, 10)                               \
  P(Y, 20)                               \
  P(DirectionX, 11, 1)                   \
  P(DirectionY, 21)                      \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(AcadTablePositions, PELLORIN_ACAD_TABLE_POSITIONS)
namespace AcadTablePositions {
inline constexpr size_t BlockName = kCount;
}

KindLayout AcadTableKindLayout();

}  // namespace DXF
