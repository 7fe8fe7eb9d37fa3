#include "render/curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace DXF {

namespace {

constexpr double kTurn = 2 * kPi;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

bool AllFinite(const std::vector<Point>& points) { return std::all_of(points.begin(), points.end(), IsFinite); }

// `wanted` rounded up into [least, most]; NaN gives `least`.
int ClampedCount(double wanted, int least, int most) {
  if (!(wanted > least)) return least;
  if (wanted >= most) return most;
  return static_cast<int>(std::ceil(wanted));
}

// `wanted` rounded down into [0, most]; NaN gives 0.
int FlooredCount(double wanted, int most) {
  if (!(wanted > 0)) return 0;
  if (wanted >= most) return most;
  return static_cast<int>(std::floor(wanted));
}

// How many tolerances fit in `length`: a tolerance that is not a positive
// number asks for the finest chain, so it fits without bound.
double InTolerances(double length, double tolerance) {
  if (!(tolerance > 0)) return kUnbounded;
  return length / tolerance;
}

// The chords an arc needs to stay within `tolerance`: a chord spanning θ
// strays 2r·sin²(θ/4) from its arc, so θ may reach 4·asin(√(tol / 2r)); this
// form stays exact where the tolerance is far below the radius.
double ChordsWithin(double radius, double sweep, double tolerance) {
  if (!(tolerance > 0)) return kUnbounded;
  const double turned = std::min(std::fabs(sweep), kTurn);
  const double ratio = tolerance / (2 * std::fabs(radius));
  const double step = 4 * std::asin(std::sqrt(std::min(1.0, ratio)));
  return turned / step;
}

// `angle` as the same direction in [0, 2π).
double IntoTurn(double angle) {
  double reduced = std::fmod(angle, kTurn);
  if (reduced < 0) reduced += kTurn;
  return reduced >= kTurn ? 0 : reduced;
}

// Whether `angle` lies on the counter-clockwise sweep of `sweep` ≥ 0 radians from `start`.
bool OnSweep(double angle, double start, double sweep) {
  if (sweep >= kTurn) return true;
  return IntoTurn(angle - start) <= sweep;
}

Point OnCircle(Point centre, double radius, double angle) {
  return {centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)};
}

// The box of the arc from `start` swept by `sweep` radians (either sign).
Box ArcBox(Point centre, double radius, double start, double sweep) {
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  Box box;
  for (const double end : {start, start + sweep}) {
    const Point p = OnCircle(centre, radius, end);
    box.Extend(p.X, p.Y);
  }
  const std::array<Point, 4> compass{Point{radius, 0}, Point{0, radius}, Point{-radius, 0}, Point{0, -radius}};
  for (std::size_t quarter = 0; quarter < compass.size(); ++quarter) {
    if (OnSweep(static_cast<double>(quarter) * kHalfPi, start, sweep)) {
      box.Extend(centre.X + compass[quarter].X, centre.Y + compass[quarter].Y);
    }
  }
  return box;
}

Point OnBulgeArc(const BulgeArc& arc, double radius, double fraction) {
  return OnCircle(arc.Centre, radius, arc.Start + arc.Sweep * fraction);
}

int BulgeChords(const BulgeArc& arc, double widestRadius, double tolerance) {
  return ClampedCount(ChordsWithin(widestRadius, arc.Sweep, tolerance), 1, kMaxBulgeChords);
}

double UsableWidth(double width) { return std::isfinite(width) ? std::fabs(width) : 0; }

// ---- Splines ----

// A control point in homogeneous form: its coordinates times its weight.
struct Weighted {
  double X = 0, Y = 0, W = 1;
};

Weighted Mix(const Weighted& a, const Weighted& b, double alpha) {
  const double keep = 1 - alpha;
  return {keep * a.X + alpha * b.X, keep * a.Y + alpha * b.Y, keep * a.W + alpha * b.W};
}

bool KnotsFit(const std::vector<double>& knots, std::size_t controls, std::size_t degree) {
  if (knots.size() != controls + degree + 1) return false;
  if (!std::all_of(knots.begin(), knots.end(), [](double knot) { return std::isfinite(knot); })) return false;
  if (!std::is_sorted(knots.begin(), knots.end())) return false;
  const double range = knots[controls] - knots[degree];
  return std::isfinite(range) && range > 0;
}

// degree + 1 zeros, the inner knots evenly spaced, degree + 1 ones.
std::vector<double> ClampedUniformKnots(std::size_t controls, std::size_t degree) {
  const std::size_t spans = controls - degree;
  std::vector<double> knots(degree + 1, 0.0);
  knots.reserve(controls + degree + 1);
  for (std::size_t inner = 1; inner < spans; ++inner) {
    knots.push_back(static_cast<double>(inner) / static_cast<double>(spans));
  }
  knots.insert(knots.end(), degree + 1, 1.0);
  return knots;
}

bool WeightsUsable(const std::vector<double>& weights, std::size_t controls) {
  return weights.size() == controls &&
         std::all_of(weights.begin(), weights.end(), [](double w) { return std::isfinite(w) && w > 0; });
}

// The control points in homogeneous form, the weights scaled so that the
// largest is 1: the curve stays the same and no product can overflow.
std::vector<Weighted> WeightedControls(const std::vector<Point>& controls, const std::vector<double>* weights) {
  std::vector<Weighted> weighted;
  weighted.reserve(controls.size());
  const double largest = weights ? *std::max_element(weights->begin(), weights->end()) : 1;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const double w = weights ? (*weights)[i] / largest : 1;
    weighted.push_back({controls[i].X * w, controls[i].Y * w, w});
  }
  return weighted;
}

// de Boor's algorithm at `t` in the knot span [knots[span], knots[span + 1]),
// which must not be empty (then no divisor below is zero).
Weighted DeBoor(const std::vector<Weighted>& controls, const std::vector<double>& knots, std::size_t degree,
                std::size_t span, double t) {
  std::array<Weighted, kMaxSplineDegree + 1> column{};
  for (std::size_t j = 0; j <= degree; ++j) column[j] = controls[span - degree + j];
  for (std::size_t level = 1; level <= degree; ++level) {
    for (std::size_t j = degree; j >= level; --j) {
      const double left = knots[span - degree + j];
      const double right = knots[span + 1 + j - level];
      column[j] = Mix(column[j - 1], column[j], (t - left) / (right - left));
    }
  }
  return column[degree];
}

// The last non-empty knot span of the range (the range is not empty).
std::size_t LastSpan(const std::vector<double>& knots, std::size_t count) {
  std::size_t span = count - 1;
  while (knots[span] == knots[span + 1]) --span;
  return span;
}

// The non-empty knot span [knots[span], knots[span + 1]) holding t, for t in
// [knots[degree], knots[count]]; the last span for t at the range's end.
std::size_t SpanHolding(const std::vector<double>& knots, std::size_t degree, std::size_t count, double t) {
  if (t >= knots[count]) return LastSpan(knots, count);
  const auto first = knots.begin() + static_cast<std::ptrdiff_t>(degree);
  const auto end = knots.begin() + static_cast<std::ptrdiff_t>(count);
  return static_cast<std::size_t>(std::upper_bound(first, end, t) - knots.begin()) - 1;
}

void HandOut(const Weighted& h, const PointSink& point) {
  const Point p{h.X / h.W, h.Y / h.W};
  if (IsFinite(p)) point(p);
}

double ChainLength(const std::vector<Point>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += PointDistance(points[i - 1], points[i]);
  return length;
}

void SampleSpline(const std::vector<Weighted>& controls, const std::vector<double>& knots, std::size_t degree,
                  int chords, const PointSink& point) {
  const std::size_t count = controls.size();
  const double low = knots[degree], high = knots[count];
  std::vector<std::size_t> spans;
  for (std::size_t k = degree; k < count; ++k) {
    if (knots[k] < knots[k + 1]) spans.push_back(k);
  }
  const int spanCount = static_cast<int>(std::min<std::size_t>(spans.size(), kMaxSplineSegments + 1));
  if (spanCount > chords) {
    for (int i = 0; i < chords; ++i) {
      const double t = low + (high - low) * i / chords;
      HandOut(DeBoor(controls, knots, degree, SpanHolding(knots, degree, count, t), t), point);
    }
  } else {
    // Each span gets one chord and a share of the rest by its parameter width.
    const double spare = chords - spanCount;
    for (const std::size_t k : spans) {
      const double width = knots[k + 1] - knots[k];
      const int pieces = 1 + FlooredCount(spare * (width / (high - low)), chords);
      for (int i = 0; i < pieces; ++i) {
        HandOut(DeBoor(controls, knots, degree, k, knots[k] + width * i / pieces), point);
      }
    }
  }
  HandOut(DeBoor(controls, knots, degree, spans.back(), high), point);
}

// A spline from its control points, checked and repaired for evaluation.
struct CheckedSpline {
  SplineOutcome Outcome;
  std::size_t Degree = 0;
  std::vector<Weighted> Controls;
  std::vector<double> Knots;
};

CheckedSpline CheckSpline(const SplineCurve& spline) {
  CheckedSpline checked;
  SplineOutcome& outcome = checked.Outcome;
  if (spline.Degree < 1 || spline.Degree > kMaxSplineDegree) {
    outcome.Status = SplineStatus::DegreeOutOfRange;
    return checked;
  }
  const auto degree = static_cast<std::size_t>(spline.Degree);
  const std::size_t count = spline.Controls.size();
  if (count < degree + 1) {
    outcome.Status = SplineStatus::TooFewPoints;
    return checked;
  }
  if (!AllFinite(spline.Controls)) {
    outcome.Status = SplineStatus::NonFinitePoints;
    return checked;
  }
  checked.Degree = degree;
  outcome.KnotsRebuilt = !KnotsFit(spline.Knots, count, degree);
  checked.Knots = outcome.KnotsRebuilt ? ClampedUniformKnots(count, degree) : spline.Knots;
  const bool rational = WeightsUsable(spline.Weights, count);
  outcome.WeightsIgnored = !spline.Weights.empty() && !rational;
  checked.Controls = WeightedControls(spline.Controls, rational ? &spline.Weights : nullptr);
  return checked;
}

SplineOutcome FlattenControlled(const SplineCurve& spline, double tolerance, const PointSink& point) {
  const CheckedSpline checked = CheckSpline(spline);
  if (!checked.Outcome.Drawn()) return checked.Outcome;
  const int chords = ClampedCount(InTolerances(ChainLength(spline.Controls), tolerance), 1, kMaxSplineSegments);
  SampleSpline(checked.Controls, checked.Knots, checked.Degree, chords, point);
  return checked.Outcome;
}

Point Between(Point a, Point b, double ta, double tb, double t) {
  const double along = (t - ta) / (tb - ta);
  return {a.X + (b.X - a.X) * along, a.Y + (b.Y - a.Y) * along};
}

// The centripetal Catmull–Rom curve from b to c at `fraction` of the way,
// with a and d its outer neighbours (Barry and Goldman's pyramid).
Point CatmullRom(Point a, Point b, Point c, Point d, double fraction) {
  const double tb = std::sqrt(PointDistance(a, b));
  const double tc = tb + std::sqrt(PointDistance(b, c));
  const double td = tc + std::sqrt(PointDistance(c, d));
  const double t = tb + (tc - tb) * fraction;
  const Point ab = Between(a, b, 0, tb, t), bc = Between(b, c, tb, tc, t), cd = Between(c, d, tc, td, t);
  return Between(Between(ab, bc, 0, tc, t), Between(bc, cd, tb, td, t), tb, tc, t);
}

// The neighbour the curve would have before `end`, `next` and `after` when it
// went on as the parabola through them, so that the end tangent is the
// parabola's; `end` mirrored through `next` where there is no third point or
// that neighbour would fall on `end`.
Point OuterNeighbour(Point end, Point next, const Point* after) {
  if (after) {
    const Point extended{3 * end.X - 3 * next.X + after->X, 3 * end.Y - 3 * next.Y + after->Y};
    if (IsFinite(extended) && PointDistance(extended, end) > 0) return extended;
  }
  return {2 * end.X - next.X, 2 * end.Y - next.Y};
}

SplineOutcome FlattenThroughFitPoints(const std::vector<Point>& fitPoints, double tolerance,
                                      const PointSink& point) {
  SplineOutcome outcome{SplineStatus::DrawnThroughFitPoints};
  if (!AllFinite(fitPoints)) {
    outcome.Status = SplineStatus::NonFinitePoints;
    return outcome;
  }
  std::vector<Point> through;
  for (const Point& p : fitPoints) {
    if (through.empty() || p.X != through.back().X || p.Y != through.back().Y) through.push_back(p);
  }
  if (through.size() < 2) {
    outcome.Status = SplineStatus::TooFewPoints;
    return outcome;
  }
  const std::size_t gaps = through.size() - 1;
  const double length = ChainLength(through);
  const int chords = ClampedCount(InTolerances(length, tolerance), 1, kMaxSplineSegments);
  if (gaps >= static_cast<std::size_t>(chords)) {
    for (const Point& p : through) point(p);
    return outcome;
  }
  const double spare = chords - static_cast<int>(gaps);
  for (std::size_t i = 0; i < gaps; ++i) {
    const Point b = through[i], c = through[i + 1];
    const Point* beforeB = i > 0 ? &through[i - 1] : nullptr;
    const Point* afterC = i + 2 < through.size() ? &through[i + 2] : nullptr;
    const Point a = beforeB ? *beforeB : OuterNeighbour(b, c, afterC);
    const Point d = afterC ? *afterC : OuterNeighbour(c, b, beforeB);
    const int pieces = 1 + FlooredCount(spare * (PointDistance(b, c) / length), chords);
    point(b);
    for (int k = 1; k < pieces; ++k) {
      const Point p = CatmullRom(a, b, c, d, static_cast<double>(k) / pieces);
      if (IsFinite(p)) point(p);
    }
  }
  point(through.back());
  return outcome;
}

// ---- Object coordinate systems ----

struct Vector3 {
  double X = 0, Y = 0, Z = 0;
};

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// `v` made unit length, scaled first so that squaring cannot overflow; none
// for the zero vector or one that is not finite.
std::optional<Vector3> Unit(Vector3 v) {
  if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) return std::nullopt;
  const double scale = std::max({std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z)});
  if (scale == 0) return std::nullopt;
  v = {v.X / scale, v.Y / scale, v.Z / scale};
  const double length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  return Vector3{v.X / length, v.Y / length, v.Z / length};
}

}  // namespace

int ArcChordCount(double radius, double sweep, double tolerance) {
  return ClampedCount(ChordsWithin(radius, sweep, tolerance), kMinArcChords, kMaxArcChords);
}

ParameterSpan NormaliseEllipseParameters(double start, double end) {
  constexpr double kSameEnds = 1e-9;
  const double from = IntoTurn(start);
  double span = IntoTurn(end - start);
  if (!std::isfinite(from) || !std::isfinite(span)) return {};
  if (span < kSameEnds || span > kTurn - kSameEnds) span = kTurn;
  return {from, from + span};
}

Box EllipticalArcBox(Point centre, Point majorAxis, double ratio, double start, double end) {
  const ParameterSpan span = NormaliseEllipseParameters(start, end);
  const Point minorAxis{-ratio * majorAxis.Y, ratio * majorAxis.X};
  const auto at = [&](double t) {
    return Point{centre.X + majorAxis.X * std::cos(t) + minorAxis.X * std::sin(t),
                 centre.Y + majorAxis.Y * std::cos(t) + minorAxis.Y * std::sin(t)};
  };
  // x(t) = Mx·cos t + mx·sin t peaks at t = atan2(mx, Mx) and bottoms half a turn on; y alike.
  const double xPeak = std::atan2(minorAxis.X, majorAxis.X);
  const double yPeak = std::atan2(minorAxis.Y, majorAxis.Y);
  Box box;
  for (const double t : {span.Start, span.End}) {
    const Point p = at(t);
    box.Extend(p.X, p.Y);
  }
  for (const double t : {xPeak, xPeak + kPi, yPeak, yPeak + kPi}) {
    if (!OnSweep(t, span.Start, span.End - span.Start)) continue;
    const Point p = at(t);
    box.Extend(p.X, p.Y);
  }
  return box;
}

Box CircularArcBox(Point centre, double radius, double startDegrees, double endDegrees) {
  double sweep = std::fmod(endDegrees - startDegrees, 360.0);
  if (sweep < 0) sweep += 360;
  if (!std::isfinite(sweep) || (sweep == 0 && startDegrees != endDegrees)) sweep = 360;
  return ArcBox(centre, radius, DegreesToRadians(std::fmod(startDegrees, 360.0)), DegreesToRadians(sweep));
}

std::optional<BulgeArc> BulgeToArc(Point p, Point q, double bulge) {
  if (!std::isfinite(bulge) || bulge == 0 || !IsFinite(p) || !IsFinite(q)) return std::nullopt;
  const double dx = q.X - p.X, dy = q.Y - p.Y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return std::nullopt;
  // The centre lies off the chord's middle along its left normal (-dy, dx),
  // by (1 - b²) / 4b of it: on the chord for a half circle, to the left of it
  // for a smaller counter-clockwise arc.
  const double offset = (1 / bulge - bulge) / 4;
  const Point centre{p.X + dx / 2 - dy * offset, p.Y + dy / 2 + dx * offset};
  const double radius = std::hypot(p.X - centre.X, p.Y - centre.Y);
  if (!IsFinite(centre) || !std::isfinite(radius) || !(radius > 0)) return std::nullopt;
  return BulgeArc{centre, radius, std::atan2(p.Y - centre.Y, p.X - centre.X), 4 * std::atan(bulge)};
}

void FlattenBulge(Point p, Point q, double bulge, double tolerance, const PointSink& point) {
  if (!IsFinite(p) || !IsFinite(q)) return;
  point(p);
  if (const auto arc = BulgeToArc(p, q, bulge)) {
    const int chords = BulgeChords(*arc, arc->Radius, tolerance);
    for (int i = 1; i < chords; ++i) point(OnBulgeArc(*arc, arc->Radius, static_cast<double>(i) / chords));
  }
  point(q);
}

Box BulgeBox(Point p, Point q, double bulge) {
  Box box;
  box.Extend(p.X, p.Y);
  box.Extend(q.X, q.Y);
  if (const auto arc = BulgeToArc(p, q, bulge)) box.Extend(ArcBox(arc->Centre, arc->Radius, arc->Start, arc->Sweep));
  return box;
}

std::vector<Point> SegmentBand(Point p, Point q, double bulge, double startWidth, double endWidth,
                               double tolerance) {
  std::vector<Point> band;
  const double startHalf = UsableWidth(startWidth) / 2, endHalf = UsableWidth(endWidth) / 2;
  if ((startHalf == 0 && endHalf == 0) || !IsFinite(p) || !IsFinite(q)) return band;
  const double dx = q.X - p.X, dy = q.Y - p.Y;
  const double length = std::hypot(dx, dy);
  if (!std::isfinite(length) || !(length > 0)) return band;

  if (const auto arc = BulgeToArc(p, q, bulge)) {
    const int chords = BulgeChords(*arc, arc->Radius + std::max(startHalf, endHalf), tolerance);
    const auto edge = [&](int i, double side) {
      const double fraction = static_cast<double>(i) / chords;
      const double half = startHalf + (endHalf - startHalf) * fraction;
      return OnBulgeArc(*arc, std::max(0.0, arc->Radius + side * half), fraction);
    };
    band.reserve(2 * static_cast<std::size_t>(chords + 1));
    for (int i = 0; i <= chords; ++i) band.push_back(edge(i, 1));
    for (int i = chords; i >= 0; --i) band.push_back(edge(i, -1));
  } else {
    const double nx = -dy / length, ny = dx / length;  // the unit normal to the left
    band = {{p.X + nx * startHalf, p.Y + ny * startHalf},
            {q.X + nx * endHalf, q.Y + ny * endHalf},
            {q.X - nx * endHalf, q.Y - ny * endHalf},
            {p.X - nx * startHalf, p.Y - ny * startHalf}};
  }
  if (!AllFinite(band)) band.clear();
  return band;
}

void PolylineBands(const std::vector<PolylineVertex>& vertices, bool closed, double constantWidth,
                   double tolerance, const std::function<void(const std::vector<Point>& band)>& band) {
  const std::size_t count = vertices.size();
  if (count < 2) return;
  const std::size_t segments = closed ? count : count - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const PolylineVertex& from = vertices[i];
    const PolylineVertex& to = vertices[(i + 1) % count];
    const bool ownWidths = from.StartWidth != 0 || from.EndWidth != 0;
    const std::vector<Point> outline =
        SegmentBand(from.At, to.At, from.Bulge, ownWidths ? from.StartWidth : constantWidth,
                    ownWidths ? from.EndWidth : constantWidth, tolerance);
    if (!outline.empty()) band(outline);
  }
}

SplineOutcome FlattenSpline(const SplineCurve& spline, double tolerance, const PointSink& point) {
  if (spline.Controls.empty() && !spline.FitPoints.empty()) {
    return FlattenThroughFitPoints(spline.FitPoints, tolerance, point);
  }
  return FlattenControlled(spline, tolerance, point);
}

std::optional<Point> SplinePointAt(const SplineCurve& spline, double t) {
  const CheckedSpline checked = CheckSpline(spline);
  if (!checked.Outcome.Drawn() || std::isnan(t)) return std::nullopt;
  const std::vector<double>& knots = checked.Knots;
  const std::size_t degree = checked.Degree, count = checked.Controls.size();
  t = std::clamp(t, knots[degree], knots[count]);
  const Weighted h = DeBoor(checked.Controls, knots, degree, SpanHolding(knots, degree, count, t), t);
  const Point at{h.X / h.W, h.Y / h.W};
  if (!IsFinite(at)) return std::nullopt;
  return at;
}

Box SplineBox(const SplineCurve& spline) {
  Box box;
  for (const Point& p : spline.Controls.empty() ? spline.FitPoints : spline.Controls) box.Extend(p.X, p.Y);
  return box;
}

OcsPlan OcsPlanFor(double nx, double ny, double nz) {
  constexpr double kPolarCap = 1.0 / 64;
  const Vector3 normal = Unit({nx, ny, nz}).value_or(Vector3{0, 0, 1});
  const bool nearWorldZ = std::fabs(normal.X) < kPolarCap && std::fabs(normal.Y) < kPolarCap;
  const Vector3 worldAxis = nearWorldZ ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
  // Off the polar cap the cross product has a part of at least 1/64, on it one near 1: never zero.
  const Vector3 axisX = Unit(Cross(worldAxis, normal)).value_or(Vector3{1, 0, 0});
  const Vector3 axisY = Unit(Cross(normal, axisX)).value_or(Vector3{0, 1, 0});
  return {{axisX.X, axisX.Y}, {axisY.X, axisY.Y}, {normal.X, normal.Y}};
}

Point OcsToPlan(const OcsPlan& plan, double x, double y, double elevation) {
  return {x * plan.AxisX.X + y * plan.AxisY.X + elevation * plan.AxisZ.X,
          x * plan.AxisX.Y + y * plan.AxisY.Y + elevation * plan.AxisZ.Y};
}

double OcsAngleToPlan(const OcsPlan& plan, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = c * plan.AxisX.X + s * plan.AxisY.X;
  const double dy = c * plan.AxisX.Y + s * plan.AxisY.Y;
  // The direction is a unit vector in space: a plan image this short is rounding, not a direction.
  if (!(VectorLength(dx, dy) > 1e-9)) return angle;
  return IntoTurn(std::atan2(dy, dx));
}

bool OcsPlanMirrors(const OcsPlan& plan) {
  return plan.AxisX.X * plan.AxisY.Y - plan.AxisY.X * plan.AxisX.Y < 0;
}

}  // namespace DXF
