#pragma once

// Linetype patterns run along lines and arcs, in the surface's user units:
// the pure walk (RunPattern), and a surface that draws what it is handed
// dashed by a pattern (DashingSurface).

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string_view>

#include "dxf/linetype.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

// A linetype's elements at a scale: Scale user units for each unit of the
// pattern (its lengths, offsets and text heights).
struct DashPattern {
  std::span<const LinetypeElement> Elements;
  double Scale = 1;
  // The length of one repetition, in user units.
  double Period() const;
};

// Whether `pattern` draws as a solid line `unitsPerPixel` user units a
// pixel: it has no elements, cannot be drawn, or is finer than a pixel (its
// elements are, on average, less than a pixel long), where dashes could not
// be told apart and would cost more than pixels.
bool DrawsSolid(const DashPattern& pattern, double unitsPerPixel);

// What a pattern run along a path hands out, in distances along the path.
class PatternSink {
 public:
  virtual ~PatternSink() = default;
  virtual void Dash(double from, double to) = 0;
  virtual void Dot(double at) = 0;
  virtual void Text(double at, const LinetypeElement& element) = 0;
};

// Runs `pattern` along a path of `length` user units whose start lies
// `phase` into the pattern, handing `sink` what meets [shownFrom, shownTo]
// (a dash cut to it). Each element handed out costs one of `budget`; once
// it is spent, the rest of what is shown is one dash. Gives the phase at
// the path's end. A pattern that DrawsSolid is not to be run.
double RunPattern(const DashPattern& pattern, double length, double phase, double shownFrom, double shownTo,
                  PatternSink& sink, int64_t& budget);

// Where a run of the pattern goes on: from the end of the last line or arc
// drawn when the next starts there, or anew.
class PatternRun {
 public:
  virtual ~PatternRun() = default;
  // The next line starts the pattern anew (at a polyline's vertex).
  virtual void StartAnew() = 0;
  // The path goes on for `length` user units to (x, y) without being drawn
  // (a segment out of view), so that the pattern after it keeps its place.
  virtual void Advance(double length, float x, float y) = 0;
};

// Draws on `target` what it is handed, lines, boxes, circles and arcs
// dashed by `pattern` (the rest as the target draws it), for one entity:
// the pattern runs on from a line or arc to the next that starts where it
// ended, and starts anew otherwise. Dashes are cut to `visible` (drawing
// coordinates, the redraw's view, whichever band is drawn), lines by their
// ends and arcs by the angles the view spans about their centres, while
// their places along a path do not depend on what is shown. The target's own dash style is to
// be solid. At most kMostDashes elements are drawn: the rest is solid.
class DashingSurface final : public DrawingSurface, public PatternRun {
 public:
  // `unitsPerPixel` (0 for unknown) tells how short a dash of an arc may be drawn as its chord.
  DashingSurface(DrawingSurface& target, const DashPattern& pattern, const ::DXF::Box& visible,
                 double unitsPerPixel = 0);

  static constexpr int64_t kMostDashes = 50'000;

  void StartAnew() override { continues_ = Continuation::None; }
  void Advance(double length, float x, float y) override;

  float ScaleLeft() const override { return target_.ScaleLeft(); }
  float ScaleTop() const override { return target_.ScaleTop(); }
  float ScaleWidth() const override { return target_.ScaleWidth(); }
  float ScaleHeight() const override { return target_.ScaleHeight(); }
  void SetScaleLeft(float value) override { target_.SetScaleLeft(value); }
  void SetScaleTop(float value) override { target_.SetScaleTop(value); }
  void SetScaleWidth(float value) override { target_.SetScaleWidth(value); }
  void SetScaleHeight(float value) override { target_.SetScaleHeight(value); }
  double Width() const override { return target_.Width(); }
  double Height() const override { return target_.Height(); }
  Rgb ForeColor() const override { return target_.ForeColor(); }
  void SetForeColor(Rgb color) override { target_.SetForeColor(color); }
  int DrawWidth() const override { return target_.DrawWidth(); }
  void SetDrawWidth(int pixels) override { target_.SetDrawWidth(pixels); }
  void SetPenWidth(double pixels) override { target_.SetPenWidth(pixels); }
  DrawStyle Style() const override { return target_.Style(); }
  void SetDrawStyle(DrawStyle style) override { target_.SetDrawStyle(style); }
  DrawMode Mode() const override { return target_.Mode(); }
  void SetDrawMode(DrawMode mode) override { target_.SetDrawMode(mode); }

  void Line(float x1, float y1, float x2, float y2, Rgb color) override;
  void Box(float x1, float y1, float x2, float y2, Rgb color) override;
  void Circle(float cx, float cy, float radius, Rgb color) override;
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override;
  void Polygon(std::span<const SurfacePoint> points, Rgb color) override { target_.Polygon(points, color); }
  void PSet(float x, float y, Rgb color) override { target_.PSet(x, y, color); }

  float CurrentX() const override { return target_.CurrentX(); }
  float CurrentY() const override { return target_.CurrentY(); }
  void SetCurrentX(float x) override { target_.SetCurrentX(x); }
  void SetCurrentY(float y) override { target_.SetCurrentY(y); }
  void Print(std::string_view text) override { target_.Print(text); }
  double TextAdvance(std::string_view text, const TextFace& face) override { return target_.TextAdvance(text, face); }
  void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) override {
    target_.DrawTextRun(text, face, frame, color);
  }
  float ScaleX(float userUnits) const override { return target_.ScaleX(userUnits); }
  float ScaleY(float userUnits) const override { return target_.ScaleY(userUnits); }
  float TwipsPerPixelY() const override { return target_.TwipsPerPixelY(); }
  void Cls() override { target_.Cls(); }
  void ClearPicture() override { target_.ClearPicture(); }
  void SetPictureToImage() override { target_.SetPictureToImage(); }
  FontHandle CreateFontIndirect(const LogFont& font) override { return target_.CreateFontIndirect(font); }
  FontHandle SelectObject(FontHandle font) override { return target_.SelectObject(font); }
  bool DeleteObject(FontHandle font) override { return target_.DeleteObject(font); }
  void SetEventHandler(SurfaceEvents* handler) override { target_.SetEventHandler(handler); }
  void SetClip(std::span<const SurfacePoint> outline) override { target_.SetClip(outline); }
  bool DrawImage(const std::string& path, const ImageCorners& corners, std::span<const SurfacePoint> clip) override {
    return target_.DrawImage(path, corners, clip);
  }
  void FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) override { target_.FillPath(rings, rule, color); }
  void FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) override {
    target_.FillGradient(rings, rule, gradient);
  }

 private:
  enum class Continuation { None, Line, Arc };
  // The phase a path that starts at (x, y) takes: the last one's end phase
  // when it goes on from there, else 0.
  double PhaseFromPoint(float x, float y) const;
  double PhaseFromAngle(float cx, float cy, float radius, float start) const;
  void DashedArc(float cx, float cy, float radius, Rgb color, double start, double sweep);
  // Whether a path of `length` is so much longer than a period that the
  // places of its dashes are lost in the numbers: it is drawn solid.
  bool TooLongToPlace(double length) const { return length > period_ * 1e9; }
  // The longest dash of an arc of `radius` drawn as its chord, which strays
  // less than a quarter of a pixel from it.
  double ChordLongest(double radius) const;
  // The angles (radians) about (cx, cy) within which the view lies: the
  // first and how far it runs on counter-clockwise; nothing when the view
  // holds the centre, and every angle may show.
  std::optional<std::pair<double, double>> ShownAngles(float cx, float cy) const;

  DrawingSurface& target_;
  DashPattern pattern_;
  double period_;
  double unitsPerPixel_;
  // The view in user units (y downwards).
  double left_, top_, right_, bottom_;
  int64_t budget_ = kMostDashes;
  Continuation continues_ = Continuation::None;
  double phase_ = 0;       // at the end of the last path
  float endX_ = 0, endY_ = 0;  // of the last line
  float arcX_ = 0, arcY_ = 0, arcRadius_ = 0;
  double arcEnd_ = 0;      // of the last arc, radians
};

}  // namespace DXF
