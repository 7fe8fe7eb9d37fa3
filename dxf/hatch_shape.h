#pragma once

// What a HATCH's repeated groups say, decoded: its boundary paths with their
// vertices or edges, its pattern's definition lines and its gradient colours,
// all in the hatch's object coordinates as the file gives them. The same
// codes mean different things in different places of a hatch (10/20 are the
// elevation point, then vertices, edge points and seed points; 72 is the
// has-bulge flag of a polyline path and the type of an edge; 73 closes a
// polyline path and turns an arc; 40 is a radius, an axis ratio or a knot),
// so the groups are read in file order by a small state machine. Counts that
// the file announces (91, 93, 78, 79...) are never trusted: what is kept is
// what the groups hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"

namespace DXF {

struct HatchPoint {
  double X = 0, Y = 0;
};

enum class HatchEdgeType : uint8_t { Line = 1, CircularArc = 2, EllipticalArc = 3, Spline = 4 };

// A spline edge's terms, as a SPLINE gives them.
struct HatchSpline {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<HatchPoint> Controls;
  std::vector<double> Weights;
  std::vector<HatchPoint> FitPoints;
};

// One edge of an edge path. A line runs from First to Second; an arc is about
// First with `Radius`; an elliptical arc is about First, Second the end of
// its major axis relative to it and `Radius` its minor/major ratio. Start and
// End are degrees (arc angles, ellipse parameters) as the file writes them:
// for a clockwise edge they are those of the mirrored arc, so that the edge
// runs clockwise from -Start to -End.
struct HatchEdge {
  HatchEdgeType Type = HatchEdgeType::Line;
  HatchPoint First, Second;
  double Radius = 0, Start = 0, End = 360;
  bool CounterClockwise = true;
  size_t Spline = 0;  // for a spline edge, its index in HatchShape::Splines
};

struct HatchVertex {
  HatchPoint At;
  double Bulge = 0;  // of the segment to the next vertex
};

// The path flags (92).
namespace HatchPathFlags {
inline constexpr uint32_t External = 1, Polyline = 2, Derived = 4, TextBox = 8, Outermost = 16;
}

// A boundary path: a polyline path's vertices, or an edge path's edges, as
// ranges of HatchShape::Vertices and HatchShape::Edges.
struct HatchPath {
  uint32_t Flags = 0;
  size_t FirstVertex = 0, VertexCount = 0;
  size_t FirstEdge = 0, EdgeCount = 0;
  bool IsPolyline() const { return (Flags & HatchPathFlags::Polyline) != 0; }
  // Whether the path has something to fill: two vertices, or an edge.
  bool HasOutline() const { return IsPolyline() ? VertexCount >= 2 : EdgeCount > 0; }
};

// One pattern definition line (53, 43/44, 45/46, 49), the pattern's scale and
// angle applied: lines at `Angle` degrees through Base + k · Offset for every
// whole k, dashed by the lengths of HatchShape::Dashes from FirstDash on
// (positive a dash, negative a gap, 0 a dot; none: a solid line).
struct HatchPatternLine {
  double Angle = 0;
  HatchPoint Base, Offset;
  size_t FirstDash = 0, DashCount = 0;
};

// A gradient colour: a colour number (63) and a true colour (421), -1 where not given.
struct HatchGradientColor {
  int32_t Number = -1;
  int32_t TrueColor = -1;
};

struct HatchShape {
  std::vector<HatchPath> Paths;
  std::vector<HatchVertex> Vertices;
  std::vector<HatchEdge> Edges;
  std::vector<HatchSpline> Splines;
  std::vector<HatchPatternLine> PatternLines;
  std::vector<double> Dashes;
  std::vector<HatchGradientColor> GradientColors;  // at most two
};

// The hatch's repeated groups decoded. With `report`, every fault found is
// appended to it as a short phrase ("path 2 has no edges"), joined by "; ":
// an announced count that the groups do not hold, a path with no edges or
// under two vertices, an open edge path, an edge of an unknown type, a spline
// edge without knots or without points, a pattern line with no offset
// between its lines or with dashes of no length.
HatchShape DecodeHatch(const DxfEntity& hatch, std::string* report = nullptr);

}  // namespace DXF
