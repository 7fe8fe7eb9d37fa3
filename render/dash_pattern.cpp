#include "render/dash_pattern.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace DXF {

namespace {


// The phase `phase` + `length` within one period.
double PhaseAfter(double phase, double length, double period) {
  const double after = std::fmod(phase + length, period);
  return after < 0 ? after + period : after;
}

// The part of the segment from a to b (parameters 0 to 1) within the box, by
// cutting against each side; false when none is.
bool CutToBox(double x1, double y1, double x2, double y2, double left, double top, double right, double bottom,
              double& from, double& to) {
  from = 0, to = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const auto cut = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) from = std::max(from, r);
    else to = std::min(to, r);
    return from <= to;
  };
  return cut(-dx, x1 - left) && cut(dx, right - x1) && cut(-dy, y1 - top) && cut(dy, bottom - y1);
}

// Places a text element at distance `at` along a path, given the point
// there and the unit direction of the path (user units, y downwards).
TextFrame TextFrameAt(double x, double y, double ux, double uy, const LinetypeElement& element, double scale) {
  // In drawing axes (y upwards), where offsets and rotations are given.
  const double dx = ux, dy = -uy;
  const double offsetX = element.OffsetX * scale, offsetY = element.OffsetY * scale;
  const double px = x + offsetX * dx - offsetY * dy, py = -y + offsetX * dy + offsetY * dx;
  const double turn = element.Rotation * kPi / 180;
  const double base = element.RotationAbsolute() ? 0 : std::atan2(dy, dx);
  const double ax = std::cos(base + turn), ay = std::sin(base + turn);
  const double height = element.Scale * scale;
  return {float(px), float(-py), float(ax * height), float(-ay * height), float(-ay * height), float(-ax * height)};
}

}  // namespace

double DashPattern::Period() const {
  double period = 0;
  for (const LinetypeElement& element : Elements) period += std::fabs(element.Length);
  return period * Scale;
}

bool DrawsSolid(const DashPattern& pattern, double unitsPerPixel) {
  const double period = pattern.Period();
  if (pattern.Elements.empty() || !std::isfinite(period) || !(period > 0)) return true;
  if (!(unitsPerPixel > 0)) return false;
  return period / unitsPerPixel < double(pattern.Elements.size());
}

double RunPattern(const DashPattern& pattern, double length, double phase, double shownFrom, double shownTo,
                  PatternSink& sink, int64_t& budget) {
  const double period = pattern.Period();
  shownFrom = std::max(shownFrom, 0.0);
  shownTo = std::min(shownTo, length);
  if (shownFrom <= shownTo) {
    // Element k of repetition n starts at n * period + starts[k] - phase along the path.
    double repetition = std::floor((phase + shownFrom) / period) * period - phase;
    for (; repetition <= shownTo; repetition += period) {
      // Each repetition costs as an element, so that a pattern of gaps alone
      // ends too; one that no longer moves the place on (a period lost in a
      // length of 10^20) draws the rest solid.
      if (--budget < 0 || repetition + period == repetition) budget = 0;
      double start = repetition;
      for (const LinetypeElement& element : pattern.Elements) {
        const double end = start + std::fabs(element.Length) * pattern.Scale;
        if (start > shownTo) break;
        if (budget <= 0) {
          if (std::max(start, shownFrom) < shownTo) sink.Dash(std::max(start, shownFrom), shownTo);
          return PhaseAfter(phase, length, period);
        }
        if (element.IsText() && start >= shownFrom) {
          sink.Text(start, element);
          --budget;
        }
        if (element.Length > 0 && end > shownFrom && start < shownTo) {
          sink.Dash(std::max(start, shownFrom), std::min(end, shownTo));
          --budget;
        } else if (element.Length == 0 && start >= shownFrom) {
          sink.Dot(start);
          --budget;
        }
        start = end;
      }
    }
  }
  return PhaseAfter(phase, length, period);
}

DashingSurface::DashingSurface(DrawingSurface& target, const DashPattern& pattern, const ::DXF::Box& visible,
                               double unitsPerPixel)
    : target_(target), pattern_(pattern), period_(pattern.Period()), unitsPerPixel_(unitsPerPixel),
      left_(visible.MinX), top_(-visible.MaxY),
      right_(visible.MaxX), bottom_(-visible.MinY) {}

void DashingSurface::Advance(double length, float x, float y) {
  const double phase = continues_ == Continuation::Line ? phase_ : 0;
  phase_ = std::isfinite(length) ? PhaseAfter(phase, length, period_) : 0;
  continues_ = Continuation::Line;
  endX_ = x, endY_ = y;
}

double DashingSurface::PhaseFromPoint(float x, float y) const {
  return continues_ == Continuation::Line && x == endX_ && y == endY_ ? phase_ : 0;
}

double DashingSurface::PhaseFromAngle(float cx, float cy, float radius, float start) const {
  if (continues_ != Continuation::Arc || cx != arcX_ || cy != arcY_ || radius != arcRadius_) return 0;
  const double apart = std::remainder(double(start) - arcEnd_, 2 * kPi);
  return std::fabs(apart) < 1e-6 ? phase_ : 0;
}

void DashingSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  const double dx = double(x2) - x1, dy = double(y2) - y1, length = std::hypot(dx, dy);
  const double phase = PhaseFromPoint(x1, y1);
  continues_ = Continuation::Line;
  endX_ = x2, endY_ = y2;
  if (!std::isfinite(length) || TooLongToPlace(length)) {
    phase_ = 0;
    return target_.Line(x1, y1, x2, y2, color);
  }
  double from = 0, to = 0;
  if (length == 0 || !CutToBox(x1, y1, x2, y2, left_, top_, right_, bottom_, from, to)) {
    phase_ = PhaseAfter(phase, length, period_);
    if (length == 0 && x1 >= left_ && x1 <= right_ && y1 >= top_ && y1 <= bottom_) target_.Line(x1, y1, x2, y2, color);
    return;
  }
  struct Sink final : PatternSink {
    DrawingSurface& Target;
    double X, Y, Ux, Uy, Scale;
    Rgb Color;
    Sink(DrawingSurface& target, double x, double y, double ux, double uy, double scale, Rgb color)
        : Target(target), X(x), Y(y), Ux(ux), Uy(uy), Scale(scale), Color(color) {}
    void Dash(double a, double b) override {
      Target.Line(float(X + Ux * a), float(Y + Uy * a), float(X + Ux * b), float(Y + Uy * b), Color);
    }
    void Dot(double at) override { Target.PSet(float(X + Ux * at), float(Y + Uy * at), Color); }
    void Text(double at, const LinetypeElement& element) override {
      Target.DrawTextRun(element.Text, TextFace{}, TextFrameAt(X + Ux * at, Y + Uy * at, Ux, Uy, element, Scale), Color);
    }
  } sink(target_, x1, y1, dx / length, dy / length, pattern_.Scale, color);
  phase_ = RunPattern(pattern_, length, phase, from * length, to * length, sink, budget_);
}

void DashingSurface::Box(float x1, float y1, float x2, float y2, Rgb color) {
  StartAnew();
  Line(x1, y1, x2, y1, color);
  Line(x2, y1, x2, y2, color);
  Line(x2, y2, x1, y2, color);
  Line(x1, y2, x1, y1, color);
}

void DashingSurface::Circle(float cx, float cy, float radius, Rgb color) {
  StartAnew();
  DashedArc(cx, cy, radius, color, 0, 2 * kPi);
}

void DashingSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  double sweep = double(end) - double(start);
  if (sweep < 0) sweep += 2 * kPi * std::ceil(-sweep / (2 * kPi));
  DashedArc(cx, cy, radius, color, start, std::min(sweep, 2 * kPi));
}

void DashingSurface::DashedArc(float cx, float cy, float radius, Rgb color, double start, double sweep) {
  const double r = std::fabs(double(radius)), length = r * sweep;
  const double phase = PhaseFromAngle(cx, cy, radius, float(start));
  continues_ = Continuation::Arc;
  arcX_ = cx, arcY_ = cy, arcRadius_ = radius, arcEnd_ = start + sweep;
  if (!std::isfinite(length) || !std::isfinite(start) || !(r > 0) || TooLongToPlace(length)) {
    phase_ = 0;
    return target_.Arc(cx, cy, radius, color, float(start), float(start + sweep));
  }
  // Angles run counter-clockwise on screen, y downwards.
  struct Sink final : PatternSink {
    DrawingSurface& Target;
    float Cx, Cy, Radius;
    double R, Start, Scale, ChordLongest;
    Rgb Color;
    Sink(DrawingSurface& target, float cx, float cy, float radius, double r, double start, double scale,
         double chordLongest, Rgb color)
        : Target(target), Cx(cx), Cy(cy), Radius(radius), R(r), Start(start), Scale(scale),
          ChordLongest(chordLongest), Color(color) {}
    double AngleAt(double at) const { return Start + at / R; }
    void Dash(double a, double b) override {
      if (b - a > ChordLongest) return Target.Arc(Cx, Cy, Radius, Color, float(AngleAt(a)), float(AngleAt(b)));
      const double from = AngleAt(a), to = AngleAt(b);
      Target.Line(float(Cx + R * std::cos(from)), float(Cy - R * std::sin(from)), float(Cx + R * std::cos(to)),
                  float(Cy - R * std::sin(to)), Color);
    }
    void Dot(double at) override {
      const double angle = AngleAt(at);
      Target.PSet(float(Cx + R * std::cos(angle)), float(Cy - R * std::sin(angle)), Color);
    }
    void Text(double at, const LinetypeElement& element) override {
      const double angle = AngleAt(at);
      const double x = Cx + R * std::cos(angle), y = Cy - R * std::sin(angle);
      Target.DrawTextRun(element.Text, TextFace{},
                         TextFrameAt(x, y, -std::sin(angle), -std::cos(angle), element, Scale), Color);
    }
  } sink(target_, cx, cy, radius, r, start, pattern_.Scale, ChordLongest(r), color);
  const auto shown = ShownAngles(cx, cy);
  if (!shown) {
    phase_ = RunPattern(pattern_, length, phase, 0, length, sink, budget_);
    return;
  }
  // The view's angles from the arc's start, and a turn earlier, for the part past a whole turn.
  const double from = std::fmod(std::fmod(shown->first - start, 2 * kPi) + 2 * kPi, 2 * kPi);
  for (const double turn : {0.0, -2 * kPi})
    (void)RunPattern(pattern_, length, phase, (from + turn) * r, (from + turn + shown->second) * r, sink, budget_);
  phase_ = PhaseAfter(phase, length, period_);
}

double DashingSurface::ChordLongest(double radius) const {
  // A chord of length c strays c^2 / 8r from its arc: a quarter of a pixel at most.
  return unitsPerPixel_ > 0 ? std::sqrt(2 * radius * unitsPerPixel_) : 0;
}

std::optional<std::pair<double, double>> DashingSurface::ShownAngles(float cx, float cy) const {
  if (cx >= left_ && cx <= right_ && cy >= top_ && cy <= bottom_) return std::nullopt;
  // Angles counter-clockwise on screen, y downwards; a view that does not
  // hold the centre spans less than half a turn about it.
  const auto angleOf = [&](double x, double y) { return std::atan2(double(cy) - y, x - double(cx)); };
  const double middle = angleOf((left_ + right_) / 2, (top_ + bottom_) / 2);
  double low = 0, high = 0;
  for (const double x : {left_, right_})
    for (const double y : {top_, bottom_}) {
      const double apart = std::remainder(angleOf(x, y) - middle, 2 * kPi);
      low = std::min(low, apart), high = std::max(high, apart);
    }
  return std::pair{middle + low, high - low};
}

}  // namespace DXF
