#pragma once

// ATTRIB and ATTDEF: the line of text of an attribute of the INSERT it
// follows (one that follows none is dropped, dxf/attributes.h), or of its
// definition in a block. TEXT's terms in another order, the vertical
// justification in 74, not 73; the value (1) with its %% codes expanded,
// the tag, the flags and, for ATTDEF alone, the prompt (3), which ATTRIB
// leaves empty. A width factor of 1 unless given.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_ATTRIBUTE_POSITIONS(P) \
  P(X, 10)                              \
  P(Y, 20)                              \
  P(AlignmentX, 11)                     \
  P(AlignmentY, 21)                     \
  P(Height, 40)                         \
  P(Rotation, 50)                       \
  P(WidthFactor, 41, 1)                 \
  P(Oblique, 51)                        \
  P(Style, 7)                           \
  P(Generation, 71)                     \
  P(Horizontal, 72)                     \
  P(Vertical, 74)                       \
  P(String, 1)                          \
  P(Tag, 2)                             \
  P(Flags, 70)                          \
  P(Prompt, 3)                          \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(AttributePositions, PELLORIN_ATTRIBUTE_POSITIONS)
namespace AttributePositions {
inline constexpr uint32_t Invisible = 1;  // of the flags
}

KindLayout AttribKindLayout();
KindLayout AttDefKindLayout();

}  // namespace DXF
