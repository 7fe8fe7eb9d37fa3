#pragma once

// POLYLINE: a chain, a polygon mesh or a polyface mesh, whose VERTEX records
// (vertex.h) follow it. Its flags: 1 closed, 8 a 3D polyline, 16 a polygon
// mesh, 32 a mesh closed in N, 64 a polyface mesh. Position 1 is left
// empty. The extrusion, the default widths, the mesh counts and the
// elevation (30, the z of its 10/20/30 point) are held once given; the
// extrusion comes before the widths and counts, which were added after it.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_POLYLINE_POSITIONS(P) \
  P(Flags, 70)                         \
  P(Unused, -1)                        \
  PELLORIN_EXTRUSION(P)                \
  P(StartWidth, 40, 0, kTrailing)      \
  P(EndWidth, 41, 0, kTrailing)        \
  P(MeshM, 71, 0, kTrailing)           \
  P(MeshN, 72, 0, kTrailing)           \
  P(Elevation, 30, 0, kTrailing)
PELLORIN_DECLARE_POSITIONS(PolylinePositions, PELLORIN_POLYLINE_POSITIONS)

KindLayout PolylineKindLayout();

}  // namespace DXF
