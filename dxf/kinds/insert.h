#pragma once

// INSERT: the block it names placed by its insertion point, scales and turn;
// its ATTRIB records follow it (attribute.h). The extrusion and the grid of
// a multiple insertion (one column and one row unless given) are held once
// given, so that a plain INSERT holds no more than its own terms.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_INSERT_POSITIONS(P) \
  P(BlockName, 2)                    \
  P(X, 10)                           \
  P(Y, 20)                           \
  P(ScaleX, 41)                      \
  P(ScaleY, 42)                      \
  P(Rotation, 50)                    \
  PELLORIN_EXTRUSION(P)              \
  P(Columns, 70, 1, kTrailing)       \
  P(Rows, 71, 1, kTrailing)          \
  P(ColumnSpacing, 44, 0, kTrailing) \
  P(RowSpacing, 45, 0, kTrailing)
PELLORIN_DECLARE_POSITIONS(InsertPositions, PELLORIN_INSERT_POSITIONS)

KindLayout InsertKindLayout();

}  // namespace DXF
