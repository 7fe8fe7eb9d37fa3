#pragma once

// Chains of straight and bulged segments, as both polyline kinds give them
// (POLYLINE through its VERTEX records, LWPOLYLINE through its repeated
// groups): boxed, and drawn as lines, flattened arcs and, where a segment is
// wider than a pixel, filled bands.

#include <cstddef>
#include <vector>

#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/geometry.h"

namespace DXF {

// A chain of segments as both polyline kinds give it: every vertex with the
// widths it is drawn with (its own, or the polyline's when it gives none).
struct Chain {
  std::vector<PolylineVertex> Vertices;
  bool Closed = false;
  // Whether a linetype's pattern runs on across the vertices (flag 128 of
  // group 70), rather than starting anew at each.
  bool PatternRunsOn = false;

  size_t SegmentCount() const {
    if (Vertices.size() < 2) return 0;
    // Two vertices close only through a bulge: a straight way back would retrace the first segment.
    const bool closes = Closed && (Vertices.size() > 2 || Vertices.back().Bulge != 0);
    return closes ? Vertices.size() : Vertices.size() - 1;
  }
  const PolylineVertex& SegmentStart(size_t i) const { return Vertices[i]; }
  Point SegmentEnd(size_t i) const { return Vertices[(i + 1) % Vertices.size()].At; }
};

// The vertex's widths, or the defaults where it gives none.
void TakeWidthsOrDefaults(PolylineVertex& vertex, double defaultStart, double defaultEnd);

// Whether a box on the surface lies within what a drawing reaches, well
// inside what the surface's single-precision coordinates hold.
bool WithinReach(const Box& box);

// In the coordinates of the entity's list.
Box ChainBox(const Chain& chain);

// The length of its segments, bulged ones along their arcs.
double ChainLength(const Chain& chain);
// The area a closed chain encloses, bulged segments with their arcs'
// segments (counter-clockwise positive); 0 for an open one.
double ChainSignedArea(const Chain& chain);
// Its vertices, length and, closed, its area and perimeter.
void AppendChainFacts(const Chain& chain, std::vector<GeometryFact>& facts);

// Each segment that shows: as a filled band where it is wider than a pixel,
// else as its line or flattened arc.
void DrawChain(const DrawContext& context, const Chain& chain);

}  // namespace DXF
