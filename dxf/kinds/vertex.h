#pragma once

// VERTEX: a point of the POLYLINE it follows (polyline.h), which draws it.
// What follows the point is held once one of its groups is given: the
// widths and the bulge of the segment it starts, its flags, and a polyface
// record's four vertex numbers (71 to 74, from FaceFirst on).

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_VERTEX_POSITIONS(P) \
  P(X, 10)                           \
  P(Y, 20)                           \
  P(StartWidth, 40, 0, kTrailing)    \
  P(EndWidth, 41, 0, kTrailing)      \
  P(Bulge, 42, 0, kTrailing)         \
  P(Flags, 70, 0, kTrailing)         \
  P(FaceFirst, 71, 0, kTrailing)     \
  P(FaceSecond, 72, 0, kTrailing)    \
  P(FaceThird, 73, 0, kTrailing)     \
  P(FaceFourth, 74, 0, kTrailing)
PELLORIN_DECLARE_POSITIONS(VertexPositions, PELLORIN_VERTEX_POSITIONS)

KindLayout VertexKindLayout();

}  // namespace DXF
