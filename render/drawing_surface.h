#pragma once

// The contract of the canvas: what the renderer and the window rely on.
//
// Surface coordinates are the user scale's: a user point (x, y) is shown at
// ((x - ScaleLeft) * w / ScaleWidth, (y - ScaleTop) * h / ScaleHeight) pixels
// of the inner area w x h, so with a positive ScaleHeight y grows downwards.
// The user scale is single precision, as the canvas stores it.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dxf/drawing_model.h"

namespace DXF {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

enum class DrawMode : int { Invert = 6, CopyPen = 13 };

// Whether lines and curves are smoothed. Off draws as the viewer always
// drew, with the fast pixel path for thin lines; inverted lines (a magnify
// band) are never smoothed, so that drawn twice they restore every pixel.
enum class Antialiasing { Off, On };

// A point in surface (user) coordinates.
struct SurfacePoint {
  float X = 0, Y = 0;
};

// A font description in the manner of the Windows LOGFONT: sizes in pixels
// (negative: the character height, not the cell height), escapement in tenths
// of a degree counter-clockwise.
struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// How a run of laid-out text looks: the family it is drawn in (empty: the
// surface's own text face, the one Print uses) and its manner.
struct TextFace {
  std::string Family;
  bool Bold = false, Italic = false;
  bool Underline = false, Overline = false, StrikeOut = false;
  friend bool operator==(const TextFace&, const TextFace&) = default;
};

// Where a run of text goes, in surface coordinates: the left end of its
// baseline at (X, Y); (AlongX, AlongY) is one text unit along the baseline
// and (UpX, UpY) one text unit up the characters, a text unit being the
// height of a capital letter. A width factor, an oblique angle and mirroring
// are all in the two axes.
struct TextFrame {
  float X = 0, Y = 0;
  float AlongX = 1, AlongY = 0;
  float UpX = 0, UpY = -1;
};

// Where a raster image goes, in surface coordinates: the outer corners of
// its top-left, top-right and bottom-left pixels; the fourth corner makes the
// parallelogram whole. A mirrored or sheared image is the same three points.
struct ImageCorners {
  SurfacePoint TopLeft, TopRight, BottomLeft;
};

// Which points several rings filled as one area cover: those inside an odd
// number of rings, or those the rings wind about at all (the sum of their
// turns, counter-clockwise +1 and clockwise -1, not zero).
enum class FillRule : uint8_t { EvenOdd, Winding };

// Closed rings filled as one area: the points of every ring back to back,
// `Ends` the index one past the last point of each ring, in order. A ring of
// fewer than three points adds nothing.
struct SurfaceRings {
  std::span<const SurfacePoint> Points;
  std::span<const uint32_t> Ends;
};

// How a gradient runs between its two colours, in surface coordinates.
enum class GradientShape : uint8_t {
  Linear,     // First at From, Second at To, each held beyond its end
  Reflected,  // the same, and mirrored through From: Second on both sides
  Radial,     // First at the centre From, Second from the distance of To on
};

struct SurfaceGradient {
  GradientShape Shape = GradientShape::Linear;
  SurfacePoint From, To;
  Rgb First, Second;
};

// A font created on a surface; 0 is no font.
using FontHandle = uint32_t;

// The canvas's mouse events, in user units. Buttons: 1 left, 2 right, 4 middle;
// shift: 1 Shift, 2 Ctrl, 4 Alt.
class SurfaceEvents {
 public:
  virtual ~SurfaceEvents() = default;
  virtual void MouseDown(int button, int shift, float x, float y) = 0;
  virtual void MouseMove(int button, int shift, float x, float y) = 0;
  virtual void MouseUp(int button, int shift, float x, float y) = 0;
  virtual void DblClick() = 0;
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // The user scale.
  virtual float ScaleLeft() const = 0;
  virtual float ScaleTop() const = 0;
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
  virtual void SetScaleLeft(float value) = 0;
  virtual void SetScaleTop(float value) = 0;
  virtual void SetScaleWidth(float value) = 0;
  virtual void SetScaleHeight(float value) = 0;

  // The outer size of the control in window units (twips); only their ratio is used.
  virtual double Width() const = 0;
  virtual double Height() const = 0;

  // Pen state. A DrawWidth the surface refuses (below 1) leaves the previous one.
  virtual Rgb ForeColor() const = 0;
  virtual void SetForeColor(Rgb color) = 0;
  virtual int DrawWidth() const = 0;
  virtual void SetDrawWidth(int pixels) = 0;
  // A pen of `pixels` (a lineweight's width on a sheet, not a whole number):
  // the nearest whole width, at least 1, unless the surface draws exact widths.
  virtual void SetPenWidth(double pixels) {
    SetDrawWidth(pixels < 1.5 || !(pixels < 1e6) ? (pixels >= 1e6 ? 1000000 : 1) : int(std::lround(pixels)));
  }
  virtual DrawStyle Style() const = 0;
  virtual void SetDrawStyle(DrawStyle style) = 0;
  virtual DrawMode Mode() const = 0;
  virtual void SetDrawMode(DrawMode mode) = 0;

  virtual void Line(float x1, float y1, float x2, float y2, Rgb color) = 0;
  // The outline of the rectangle with these corners (the box form of Line).
  virtual void Box(float x1, float y1, float x2, float y2, Rgb color) = 0;
  // Radius in x units.
  virtual void Circle(float cx, float cy, float radius, Rgb color) = 0;
  // Angles in radians, 0 along +x, running counter-clockwise on screen from start to end.
  virtual void Arc(float cx, float cy, float radius, Rgb color, float start, float end) = 0;
  // The area inside the closed outline through `points`, filled in `color`
  // by the even-odd rule (a ring inside a ring is a hole), with no outline of
  // its own; in the draw mode, as the other primitives. Fewer than three
  // points fill nothing.
  virtual void Polygon(std::span<const SurfacePoint> points, Rgb color) = 0;
  // One point in the current pen width.
  virtual void PSet(float x, float y, Rgb color) = 0;

  virtual float CurrentX() const = 0;
  virtual float CurrentY() const = 0;
  virtual void SetCurrentX(float x) = 0;
  virtual void SetCurrentY(float y) = 0;
  // Text (UTF-8) in ForeColor and the selected font, the top-left of its cell at
  // the current position, turned by the font's escapement about that point.
  virtual void Print(std::string_view text) = 0;
  // The advance of `text` (UTF-8) in `face`, in text units (see TextFrame),
  // as DrawTextRun draws it; 0 for an empty text.
  virtual double TextAdvance(std::string_view text, const TextFace& face) = 0;
  // Draws `text` (UTF-8) in `face` and `color`, placed by `frame`; nothing
  // for a frame whose axes are not finite or have no area.
  virtual void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) = 0;

  // A length in user units as points along x or y; the screen's twips per pixel along y.
  virtual float ScaleX(float userUnits) const = 0;
  virtual float ScaleY(float userUnits) const = 0;
  virtual float TwipsPerPixelY() const = 0;

  // What is drawn stays through repaints until one of these clears it.
  // Cls clears to the background picture (to the background colour without one).
  virtual void Cls() = 0;
  virtual void ClearPicture() = 0;
  // The current image becomes the background picture.
  virtual void SetPictureToImage() = 0;

  // Font calls, in the manner of CreateFontIndirect, SelectObject and DeleteObject.
  virtual FontHandle CreateFontIndirect(const LogFont& font) = 0;
  // Selects the font and gives back the one selected before (0 for the default).
  virtual FontHandle SelectObject(FontHandle font) = 0;
  // False for a handle that is not a font of this surface, or is selected.
  virtual bool DeleteObject(FontHandle font) = 0;

  // Everything drawn from now on, but clearing, is cut to the inside of the
  // closed outline through `outline` (surface coordinates, inside by the
  // even-odd rule), until the next call; an empty outline cuts nothing. A
  // layout's viewport shows the model space so.
  virtual void SetClip(std::span<const SurfacePoint> outline) = 0;

  // Who hears the canvas's mouse events; a surface without a window sends none.
  virtual void SetEventHandler(SurfaceEvents* handler) = 0;

  // Draws the raster image in the file at `path` (any format the surface
  // reads) into `corners`, whatever the draw mode, cut to the inside of the
  // closed outline `clip` (surface coordinates) unless it is empty; false
  // when it cannot be shown (the file cannot be read, is no image the surface
  // knows, or is too large to hold), so that the caller shows something in
  // its place. A surface reads each file once, not at every redraw.
  virtual bool DrawImage(const std::string& path, const ImageCorners& corners,
                         std::span<const SurfacePoint> clip) = 0;
  // The area of `rings` by `rule`, filled in `color` with no outline of its
  // own, in the draw mode as Polygon; rings whose points are not finite add
  // nothing.
  virtual void FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) = 0;
  // The same area filled with `gradient`.
  virtual void FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) = 0;
};

}  // namespace DXF
