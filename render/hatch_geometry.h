#pragma once

// A hatch's geometry in its object coordinates: its boundary paths flattened
// into closed rings, the rings its style fills with the fill rule that fills
// them, its box, and its pattern's lines cut to the area filled. Pure
// functions, no surface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dxf/hatch_shape.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

// Which regions a hatch fills (75).
enum class HatchStyle : uint8_t {
  OddParity = 0,  // every ring; a ring inside a ring is a hole, one inside that filled again
  Outermost = 1,  // the outer rings less the rings just inside them
  Ignore = 2,     // the outer rings whole
};

// Closed rings, the points of each back to back, Ends one past each ring's
// last point; the ring closes from its last point to its first.
struct HatchRings {
  std::vector<Point> Points;
  std::vector<uint32_t> Ends;
  FillRule Rule = FillRule::EvenOdd;
};

// A boundary holds at most this many points in all; a path past it stops
// there, closed by a straight line.
inline constexpr size_t kMostRingPoints = 1 << 18;

// Every path of `shape` that has an outline as one ring, its arcs, ellipses
// and splines flattened within `tolerance`, points that are not finite left
// out, and so are points within half the tolerance of the point before;
// a clockwise arc runs clockwise from -Start to -End degrees. Rings of under
// three points are dropped.
HatchRings BoundaryRings(const HatchShape& shape, double tolerance);

// The rings `style` fills, and its rule: OddParity keeps every ring
// (even-odd), Outermost those inside no more than one other (even-odd),
// Ignore those inside no other (winding, so that overlapping outer rings and
// a ring that crosses itself are filled whole). A ring's nesting is that of
// its first point; where the rings times their points pass four million,
// every ring is kept, as OddParity does.
void KeepStyleRings(HatchRings& rings, HatchStyle style);

// The box of the boundary paths, with no flattening: the extremes their
// arcs, ellipses and bulges pass, and a spline's control or fit points.
Box HatchShapeBox(const HatchShape& shape);

// Why pattern lines were not all drawn.
enum class PatternOutcome {
  Drawn,        // every line there is to see
  TooDense,     // a family of lines closer together than `smallestSpacing`, or with no offset, left out
  OverBudget,   // the work would pass the budget: nothing drawn from that family on
};

// What ClipPatternLines may do per hatch: lines times ring edges tested.
inline constexpr size_t kPatternWork = 4'000'000;

// A segment of a pattern line, or a dot (From equal to To).
using PatternSink = std::function<void(Point from, Point to)>;

// The pattern lines of `shape` inside `rings` by their rule, within `window`,
// as dashes, gaps and dots: a family whose lines lie closer together than
// `smallestSpacing` (a pixel) is left out, and so is one whose dashes are
// shorter than that over a period (drawn solid instead). The worst outcome
// is returned.
PatternOutcome ClipPatternLines(const HatchShape& shape, const HatchRings& rings, const Box& window,
                                double smallestSpacing, const PatternSink& segment);

}  // namespace DXF
