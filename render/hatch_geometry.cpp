/*
 * Turns a hatch's boundary into closed rings of points, drops the rings its style leaves out, and
 * cuts the pattern's lines to what remains. BoundaryRings opens a RingBuilder for each outlined
 * path and appends to one shared point list; KeepStyleRings then sets the fill rule and filters by
 * nesting; ClipPatternLines reads both rings and rule, so it belongs after them. Each pattern line
 * is intersected with the ring edges, its crossings are sorted, and the filled stretches between
 * them go to the caller's sink as dashes. HatchShapeBox stands apart and works from the shape
 * alone.
 */
#include "render/hatch_geometry.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "render/curves.h"

namespace DXF {

namespace {

Point ToPoint(HatchPoint point) { return {point.X, point.Y}; }


// Collects one ring's points, no more than the boundary may hold. A point
// within `step` of the one before it (along x and y) is passed over, so that
// a boundary of a million vertices costs what the pixels it crosses cost.
class RingBuilder {
 public:
  // The ring starts at the current end of the shared list, so only one builder may be open on a
  // HatchRings at a time.
  RingBuilder(HatchRings& rings, double step) : rings_(rings), start_(rings.Points.size()), step_(step) {}

  bool Full() const { return rings_.Points.size() >= kMostRingPoints; }
  void Add(Point p) {
    if (!IsFinite(p) || Full()) return;
    if (rings_.Points.size() > start_) {
      // Compared with the last point kept, not the last one offered, so small steps add up: with a
      // step of 0.5, x values 0, 0.3, 0.6 keep 0 and 0.6. A step of 0 drops exact repeats only.
      const Point last = rings_.Points.back();
      if (std::fabs(last.X - p.X) <= step_ && std::fabs(last.Y - p.Y) <= step_) return;
    }
    rings_.Points.push_back(p);
  }
  // Ends the ring, or takes it back when it has under three points.
  void Close() {
    // Rings close implicitly, so a last point equal to the first would add an edge of no length.
    // Two points are needed for first and last to be different entries.
    if (rings_.Points.size() > start_ + 1) {
      const Point first = rings_.Points[start_], last = rings_.Points.back();
      if (first.X == last.X && first.Y == last.Y) rings_.Points.pop_back();
    }
    // Cutting back to start_ leaves the earlier rings and their Ends untouched.
    if (rings_.Points.size() < start_ + 3)
      rings_.Points.resize(start_);
    else
      rings_.Ends.push_back(static_cast<uint32_t>(rings_.Points.size()));
  }

 private:
  HatchRings& rings_;
  size_t start_;
  double step_;
};

// The sweep in degrees of an arc edge from its start, signed, and the angle
// it starts at: counter-clockwise from Start to End, or clockwise from -Start
// to -End. Equal ends are a whole turn, as boundaries write full circles.
struct EdgeSweep {
  double From = 0, Sweep = 360;
};

EdgeSweep SweepOf(const HatchEdge& edge) {
  const double from = edge.CounterClockwise ? edge.Start : -edge.Start;
  const double to = edge.CounterClockwise ? edge.End : -edge.End;
  // fmod keeps the sign of its first argument, hence the turn added below. Counter-clockwise 350
  // to 10 gives -340, then 20; clockwise 10 to 350 starts at -10 and gives 340, returned as -340.
  double sweep = std::fmod(edge.CounterClockwise ? to - from : from - to, 360.0);
  if (!std::isfinite(sweep)) return {from, 0};
  if (sweep <= 0) sweep += 360;
  return {from, edge.CounterClockwise ? sweep : -sweep};
}

// The point at `degrees` of an arc edge (an angle) or an elliptical one (a parameter).
Point ArcEdgePoint(const HatchEdge& edge, double degrees) {
  const double t = DegreesToRadians(degrees);
  if (edge.Type == HatchEdgeType::CircularArc)
    return {edge.First.X + edge.Radius * std::cos(t), edge.First.Y + edge.Radius * std::sin(t)};
  // Second is the major axis as a vector from the centre, and Radius is the ratio of minor to
  // major. A major axis of (4, 0) with ratio 0.5 gives the minor axis (0, 2), which is where 90
  // degrees lands.
  const Point major = ToPoint(edge.Second), minor = {-major.Y * edge.Radius, major.X * edge.Radius};
  return {edge.First.X + major.X * std::cos(t) + minor.X * std::sin(t),
          edge.First.Y + major.Y * std::cos(t) + minor.Y * std::sin(t)};
}

SplineCurve CurveOf(const HatchSpline& spline) {
  SplineCurve curve;
  curve.Degree = spline.Degree;
  curve.Knots = spline.Knots;
  curve.Weights = spline.Weights;
  for (const HatchPoint& p : spline.Controls) curve.Controls.push_back(ToPoint(p));
  for (const HatchPoint& p : spline.FitPoints) curve.FitPoints.push_back(ToPoint(p));
  return curve;
}

void AddEdge(const HatchShape& shape, const HatchEdge& edge, double tolerance, RingBuilder& ring) {
  switch (edge.Type) {
    case HatchEdgeType::Line:
      ring.Add(ToPoint(edge.First));
      ring.Add(ToPoint(edge.Second));
      return;
    case HatchEdgeType::CircularArc:
    case HatchEdgeType::EllipticalArc: {
      const EdgeSweep sweep = SweepOf(edge);
      const double size = edge.Type == HatchEdgeType::CircularArc ? edge.Radius
                                                                  : VectorLength(edge.Second.X, edge.Second.Y);
      const int chords = ArcChordCount(std::fabs(size), DegreesToRadians(sweep.Sweep), tolerance);
      // Both ends of the arc are added; where the next edge starts at the same point,
      // RingBuilder::Add drops the repeat.
      for (int k = 0; k <= chords && !ring.Full(); ++k)
        ring.Add(ArcEdgePoint(edge, sweep.From + sweep.Sweep * k / chords));
      return;
    }
    case HatchEdgeType::Spline:
      (void)FlattenSpline(CurveOf(shape.Splines[edge.Spline]), tolerance, [&ring](Point p) { ring.Add(p); });
      return;
  }
}

void AddPolylinePath(const HatchShape& shape, const HatchPath& path, double tolerance, RingBuilder& ring) {
  const std::span<const HatchVertex> vertices(shape.Vertices.data() + path.FirstVertex, path.VertexCount);
  for (size_t k = 0; k < vertices.size() && !ring.Full(); ++k) {
    const HatchVertex& from = vertices[k];
    // The last vertex wraps round to the first, so its bulge shapes the closing segment.
    const HatchVertex& to = vertices[(k + 1) % vertices.size()];
    // A straight segment adds only its start: its end is the next vertex's start, or the ring's
    // implicit closing.
    if (from.Bulge == 0 || !std::isfinite(from.Bulge)) {
      ring.Add(ToPoint(from.At));
      continue;
    }
    FlattenBulge(ToPoint(from.At), ToPoint(to.At), from.Bulge, tolerance, [&ring](Point p) { ring.Add(p); });
  }
}

// Whether `p` lies inside the ring by the even-odd rule.
bool RingHolds(std::span<const Point> ring, Point p) {
  bool inside = false;
  // For an empty ring j wraps round to a huge value, but the loop body is not entered and the
  // answer is false.
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    const Point a = ring[k], b = ring[j];
    // Counts the edges crossed by a ray from p towards larger X. The comparison of Y is half-open,
    // so a vertex level with p is not counted twice, and it rules out horizontal edges before the
    // division. In a square from (0, 0) to (4, 4), the point (1, 2) passes only the edge at X = 4
    // and is inside.
    if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < a.X + (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y)) inside = !inside;
  }
  return inside;
}

std::span<const Point> RingAt(const HatchRings& rings, size_t k) {
  const size_t start = k == 0 ? 0 : rings.Ends[k - 1];
  return std::span<const Point>(rings.Points).subspan(start, rings.Ends[k] - start);
}

// One family of pattern lines: Origin + k · Step + t · Along for whole k.
struct LineFamily {
  Point Origin, Step, Along, Across;  // Along and Across unit vectors
  double Spacing = 0;                  // Step · Across, signed
};

// Where a pattern line crosses the rings: the parameter along it and
// whether the edge crosses it to the left (+1) or the right (-1).
struct Crossing {
  double T = 0;
  int Turn = 0;
};

// Hands out the dashes of a line between parameters `from` and `to`, the
// pattern starting at parameter 0; dashes too short to see over a whole
// period give the line solid.
void DashInterval(std::span<const double> dashes, double period, const LineFamily& family, Point origin,
                  double from, double to, double smallestSpacing, const PatternSink& segment) {
  const auto at = [&](double t) { return Point{origin.X + family.Along.X * t, origin.Y + family.Along.Y * t}; };
  constexpr double kMostDashesPerInterval = 4096;
  // The negated comparison also sends a period that is not a number to the solid line. So does a
  // long run: 1000 units with a period of 2 and 10 dashes would be 5000 pieces, over the limit.
  if (dashes.empty() || !(period > smallestSpacing) ||
      (to - from) / period * static_cast<double>(dashes.size()) > kMostDashesPerInterval) {
    segment(at(from), at(to));
    return;
  }
  // Starts at the multiple of the period at or before `from`, so the pattern keeps its phase from
  // the line's origin and separate stretches of one line stay in step. With dashes {2, -1} and the
  // stretch 7 to 10, t starts at 6 and the segments are 7 to 8 and 9 to 10.
  double t = std::floor(from / period) * period;
  // Far from the line's origin a dash may add nothing to t: the count ends it.
  for (double pieces = 0; t < to && pieces <= 2 * kMostDashesPerInterval; pieces += double(dashes.size())) {
    for (const double dash : dashes) {
      // A negative entry is a gap of that length: it advances t but draws nothing. Zero is a dot.
      const double end = t + std::fabs(dash);
      if (dash >= 0 && end >= from && t <= to) {
        if (dash == 0)
          segment(at(t), at(t));
        else
          segment(at(std::max(t, from)), at(std::min(end, to)));
      }
      t = end;
      if (t >= to) break;
    }
  }
}

// The lines of one family within `window`, cut to the rings.
PatternOutcome ClipFamily(const LineFamily& family, std::span<const double> dashes, const HatchRings& rings,
                          const Box& window, double smallestSpacing, size_t& work, const PatternSink& segment) {
  // The family's lines that can meet the window, by their distance across.
  double low = INFINITY, high = -INFINITY;
  for (const Point corner : {Point{window.MinX, window.MinY}, Point{window.MaxX, window.MinY},
                             Point{window.MinX, window.MaxY}, Point{window.MaxX, window.MaxY}}) {
    const double across = (corner.X - family.Origin.X) * family.Across.X + (corner.Y - family.Origin.Y) * family.Across.Y;
    low = std::min(low, across / family.Spacing);
    high = std::max(high, across / family.Spacing);
  }
  const double first = std::ceil(low), last = std::floor(high);
  if (!(last >= first)) return PatternOutcome::Drawn;
  // Past 2^52 whole numbers are no longer one apart in doubles.
  if (std::fabs(first) > 0x1p52 || std::fabs(last) > 0x1p52) return PatternOutcome::OverBudget;
  const double lineCount = last - first + 1;
  const double edges = static_cast<double>(rings.Points.size());
  // Checked before anything of this family is drawn, with `work` carried over from the earlier
  // families. A ring has as many edges as points, so 500 lines over 9000 points make 4.5 million,
  // which is refused.
  if (lineCount * edges + static_cast<double>(work) > static_cast<double>(kPatternWork))
    return PatternOutcome::OverBudget;
  work += static_cast<size_t>(lineCount * edges);
  double period = 0;
  for (const double dash : dashes) period += std::fabs(dash);
  std::vector<Crossing> crossings;
  for (double n = 0; n < lineCount; ++n) {
    const double k = first + n;
    // Parameter 0 of line k moves with the whole Step, so the part of Step that runs along the
    // line staggers the dashes from one line to the next.
    const Point origin = {family.Origin.X + family.Step.X * k, family.Origin.Y + family.Step.Y * k};
    crossings.clear();
    for (size_t r = 0; r < rings.Ends.size(); ++r) {
      const std::span<const Point> ring = RingAt(rings, r);
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point a = ring[j], b = ring[i];
        const double da = (a.X - origin.X) * family.Across.X + (a.Y - origin.Y) * family.Across.Y;
        const double db = (b.X - origin.X) * family.Across.X + (b.Y - origin.Y) * family.Across.Y;
        // A point exactly on the line counts as being on its right, so a line through a vertex is
        // not crossed twice by a boundary passing there, and an edge lying on the line gives no
        // crossing. It also keeps da - db from being zero below.
        if ((da > 0) == (db > 0)) continue;
        const double ta = (a.X - origin.X) * family.Along.X + (a.Y - origin.Y) * family.Along.Y;
        const double tb = (b.X - origin.X) * family.Along.X + (b.Y - origin.Y) * family.Along.Y;
        // Interpolates to where the distance across is zero: da = 1, db = -3, ta = 0 and tb = 8
        // give 2.
        crossings.push_back({ta + (tb - ta) * da / (da - db), db > da ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) { return x.T < y.T; });
    int winding = 0;
    for (size_t c = 0; c + 1 < crossings.size(); ++c) {
      // The state after crossing c holds up to crossing c + 1. For two nested rings running the
      // same way, even-odd gives 1, 0, 1, leaving a hole, while winding gives 1, 2, 1 and fills
      // straight across.
      winding = rings.Rule == FillRule::EvenOdd ? winding ^ 1 : winding + crossings[c].Turn;
      if (winding != 0 && crossings[c + 1].T > crossings[c].T)
        DashInterval(dashes, period, family, origin, crossings[c].T, crossings[c + 1].T, smallestSpacing, segment);
    }
  }
  return PatternOutcome::Drawn;
}

Box RingsBox(const HatchRings& rings) {
  Box box;
  for (const Point& p : rings.Points) box.Extend(p.X, p.Y);
  return box;
}

}  // namespace

HatchRings BoundaryRings(const HatchShape& shape, double tolerance) {
  HatchRings rings;
  for (const HatchPath& path : shape.Paths) {
    if (!path.HasOutline()) continue;
    RingBuilder ring(rings, std::isfinite(tolerance) && tolerance > 0 ? tolerance / 2 : 0);
    if (path.IsPolyline()) {
      AddPolylinePath(shape, path, tolerance, ring);
    } else {
      for (size_t e = path.FirstEdge; e < path.FirstEdge + path.EdgeCount && !ring.Full(); ++e)
        AddEdge(shape, shape.Edges[e], tolerance, ring);
    }
    // Needed for every path: points left without an entry in Ends would become part of the next
    // ring.
    ring.Close();
  }
  return rings;
}

void KeepStyleRings(HatchRings& rings, HatchStyle style) {
  rings.Rule = style == HatchStyle::Ignore ? FillRule::Winding : FillRule::EvenOdd;
  // Each ring's first point is tested against every other ring.
  constexpr size_t kMostNestingWork = 4'000'000;
  const size_t count = rings.Ends.size();
  // The rule is already set at this point, so it applies even when no ring is removed.
  if (style == HatchStyle::OddParity || count < 2 || count * rings.Points.size() > kMostNestingWork) return;
  const size_t deepest = style == HatchStyle::Outermost ? 1 : 0;
  // Built apart from `rings`, because each depth is judged against all the original rings and the
  // spans from RingAt point into their storage.
  HatchRings kept;
  kept.Rule = rings.Rule;
  for (size_t r = 0; r < count; ++r) {
    const std::span<const Point> ring = RingAt(rings, r);
    size_t depth = 0;
    // Stops as soon as the ring is too deep. For three rings nested one in another the depths are
    // 0, 1 and 2: Outermost keeps the first two, Ignore only the first. ring[0] relies on rings
    // not being empty, which RingBuilder::Close ensures.
    for (size_t other = 0; other < count && depth <= deepest; ++other)
      if (other != r && RingHolds(RingAt(rings, other), ring[0])) ++depth;
    if (depth > deepest) continue;
    kept.Points.insert(kept.Points.end(), ring.begin(), ring.end());
    kept.Ends.push_back(static_cast<uint32_t>(kept.Points.size()));
  }
  rings = std::move(kept);
}

Box HatchShapeBox(const HatchShape& shape) {
  Box box;
  const auto extend = [&box](const Box& part) {
    // A part with a bound that is not finite is left out whole, so that one bad edge does not
    // spoil the box of the others.
    if (!part.Empty() && std::isfinite(part.MinX) && std::isfinite(part.MinY) && std::isfinite(part.MaxX) &&
        std::isfinite(part.MaxY))
      box.Extend(part);
  };
  for (const HatchPath& path : shape.Paths) {
    if (!path.HasOutline()) continue;
    if (path.IsPolyline()) {
      for (size_t k = 0; k < path.VertexCount; ++k) {
        const HatchVertex& from = shape.Vertices[path.FirstVertex + k];
        const HatchVertex& to = shape.Vertices[path.FirstVertex + (k + 1) % path.VertexCount];
        extend(BulgeBox(ToPoint(from.At), ToPoint(to.At), from.Bulge));
      }
      continue;
    }
    for (size_t e = path.FirstEdge; e < path.FirstEdge + path.EdgeCount; ++e) {
      const HatchEdge& edge = shape.Edges[e];
      Box part;
      switch (edge.Type) {
        case HatchEdgeType::Line:
          part.Extend(edge.First.X, edge.First.Y);
          part.Extend(edge.Second.X, edge.Second.Y);
          break;
        case HatchEdgeType::CircularArc:
        case HatchEdgeType::EllipticalArc: {
          // A clockwise sweep is the counter-clockwise one from its end.
          const EdgeSweep sweep = SweepOf(edge);
          // For a sweep of -340 from -10 this gives the range -350 to -10.
          const double from = sweep.Sweep >= 0 ? sweep.From : sweep.From + sweep.Sweep;
          const double to = from + std::fabs(sweep.Sweep);
          if (edge.Type == HatchEdgeType::CircularArc) {
            part = std::fabs(sweep.Sweep) >= 360
                       ? CircularArcBox(ToPoint(edge.First), std::fabs(edge.Radius), 0, 360)
                       : CircularArcBox(ToPoint(edge.First), std::fabs(edge.Radius), from, to);
          } else {
            part = EllipticalArcBox(ToPoint(edge.First), ToPoint(edge.Second), edge.Radius, DegreesToRadians(from),
                                    std::fabs(sweep.Sweep) >= 360 ? DegreesToRadians(from) + 2 * kPi
                                                                  : DegreesToRadians(to));
          }
          break;
        }
        case HatchEdgeType::Spline:
          part = SplineBox(CurveOf(shape.Splines[edge.Spline]));
          break;
      }
      extend(part);
    }
  }
  return box;
}

PatternOutcome ClipPatternLines(const HatchShape& shape, const HatchRings& rings, const Box& window,
                                double smallestSpacing, const PatternSink& segment) {
  if (rings.Ends.empty()) return PatternOutcome::Drawn;
  Box area = RingsBox(rings);
  if (!area.Intersects(window)) return PatternOutcome::Drawn;
  // Narrowing the window to the rings' box lowers the number of lines ClipFamily has to test, and
  // so what is charged to the budget.
  area = {std::max(area.MinX, window.MinX), std::max(area.MinY, window.MinY), std::min(area.MaxX, window.MaxX),
          std::min(area.MaxY, window.MaxY)};
  PatternOutcome outcome = PatternOutcome::Drawn;
  size_t work = 0;
  for (const HatchPatternLine& line : shape.PatternLines) {
    LineFamily family;
    const double angle = DegreesToRadians(line.Angle);
    family.Along = {std::cos(angle), std::sin(angle)};
    // Along turned a quarter counter-clockwise. At angle 0 an Offset of (1, 2) gives a spacing of
    // 2 and shifts each line's pattern by 1.
    family.Across = {-family.Along.Y, family.Along.X};
    family.Origin = ToPoint(line.Base);
    family.Step = ToPoint(line.Offset);
    family.Spacing = family.Step.X * family.Across.X + family.Step.Y * family.Across.Y;
    // The spacing test is negated so that a value that is not a number fails it. Zero is tested
    // separately because it would pass when smallestSpacing is 0, and ClipFamily divides by it.
    if (!std::isfinite(angle) || !IsFinite(family.Origin) || !IsFinite(family.Step) ||
        !(std::fabs(family.Spacing) >= smallestSpacing) || family.Spacing == 0) {
      outcome = std::max(outcome, PatternOutcome::TooDense);
      continue;
    }
    const std::span<const double> dashes(shape.Dashes.data() + line.FirstDash, line.DashCount);
    // std::max relies on PatternOutcome being declared from best to worst. Segments of families
    // already handed out stay drawn when a later one goes over the budget.
    outcome = std::max(outcome, ClipFamily(family, dashes, rings, area, smallestSpacing, work, segment));
    if (outcome == PatternOutcome::OverBudget) break;
  }
  return outcome;
}

}  // namespace DXF
