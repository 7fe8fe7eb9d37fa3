#pragma once

// MTEXT, in world coordinates: attached at its top left (71: 1), one line
// pitch apart (44: 1), left to right (72: 1) unless it says otherwise. Its
// text comes in chunks: repeated groups 3 in order, kept as they stand with
// the spaces at their ends, then the last chunk (1).

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_MTEXT_POSITIONS(P) \
  P(X, 10)                          \
  P(Y, 20)                          \
  P(Height, 40)                     \
  P(ReferenceWidth, 41)             \
  P(Attachment, 71, 1)              \
  P(DirectionX, 11)                 \
  P(DirectionY, 21)                 \
  P(Rotation, 50)                   \
  P(LineSpacing, 44, 1)             \
  P(DrawingDirection, 72, 1)        \
  P(String, 1)                      \
  P(Style, 7)                       \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(MTextPositions, PELLORIN_MTEXT_POSITIONS)
namespace MTextPositions {
inline constexpr int Chunk = 3;
}

KindLayout MTextKindLayout();

}  // namespace DXF
