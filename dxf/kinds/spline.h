#pragma once

// SPLINE, in world coordinates: its flags and its degree (3 unless given);
// its control points, knots, weights and fit points follow as repeated
// groups. A spline of a degree outside 1..10, with fewer control points than
// its degree + 1, or without control points and with fewer than two fit
// points is dropped.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_SPLINE_POSITIONS(P) \
  P(Flags, 70)                       \
  P(Degree, 71, 3)
PELLORIN_DECLARE_POSITIONS(SplinePositions, PELLORIN_SPLINE_POSITIONS)
namespace SplinePositions {
inline constexpr int ControlX = 10, ControlY = 20, Knot = 40, Weight = 41, FitX = 11, FitY = 21;
inline constexpr uint32_t Closed = 1;  // of the flags; periodic 2, rational 4 and planar 8 change nothing drawn
}

KindLayout SplineKindLayout();

}  // namespace DXF
