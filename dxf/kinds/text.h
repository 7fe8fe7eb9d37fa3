#pragma once

// TEXT: one line of text. Its point, height, turn and string (1, its %%
// codes expanded) are held inside the record; the extrusion and the
// placement terms only once one of them is given: the alignment point, the
// width factor (1 unless given), the oblique angle, the mirror flags, the
// horizontal and vertical justifications and the style's name.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_TEXT_POSITIONS(P) \
  P(X, 10)                         \
  P(Y, 20)                         \
  P(Height, 40)                    \
  P(Rotation, 50)                  \
  P(String, 1)                     \
  PELLORIN_EXTRUSION(P)            \
  P(AlignmentX, 11, 0, kTrailing)  \
  P(AlignmentY, 21, 0, kTrailing)  \
  P(WidthFactor, 41, 1, kTrailing) \
  P(Oblique, 51, 0, kTrailing)     \
  P(Generation, 71, 0, kTrailing)  \
  P(Horizontal, 72, 0, kTrailing)  \
  P(Vertical, 73, 0, kTrailing)    \
  P(Style, 7, 0, kTrailing)
PELLORIN_DECLARE_POSITIONS(TextPositions, PELLORIN_TEXT_POSITIONS)

KindLayout TextKindLayout();

}  // namespace DXF
