#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/surface_base.h"

namespace DXF {

// One call that changed what a surface shows or how it draws.
struct SurfaceCall {
  std::string Name;          // "Line", "Box", "Circle", "Arc", "Polygon", "PSet", "Print", "Cls", "ClearPicture",
                             // "SetPictureToImage", "TextRun", "CreateFontIndirect", "SelectObject", "DeleteObject",
                             // "SetDrawWidth", "SetDrawStyle", "SetDrawMode", "SetForeColor", "Image",
                             // "FillPath", "FillGradient", "Clip"
  std::vector<double> Args;  // in the order of the call's parameters; a polygon's x, y of each point;
                             // a text run's frame: X, Y, AlongX, AlongY, UpX, UpY; an image's corners:
                             // top-left, top-right and bottom-left, x and y of each, then its clip's points;
                             // a filled path's
                             // rule (0 even-odd, 1 winding), then per ring its point count and x, y of
                             // each point; a gradient's rule, its shape (0 linear, 1 reflected, 2
                             // radial), From, To, the second colour's R, G, B, then the rings;
                             // a clip's x, y of each point (none: the clip ends)
  Rgb Color;                 // the colour passed, or ForeColor for Print
  std::string Text;          // Print's or a text run's text, an image's path
  LogFont Font;              // CreateFontIndirect's font, or the font selected at Print
  TextFace Face;             // a text run's face
};

// A surface that draws nothing and logs every call, for tests.
class RecordingSurface : public SurfaceBase {
 public:
  explicit RecordingSurface(int widthPixels = 800, int heightPixels = 600) : SurfaceBase(widthPixels, heightPixels) {}

  // A new inner size, as a canvas gets when its window is resized; the user scale is kept.
  void Resize(int widthPixels, int heightPixels) { SetPixelSize(widthPixels, heightPixels); }

  void SetForeColor(Rgb color) override;
  void SetDrawWidth(int pixels) override;
  void SetDrawStyle(DrawStyle style) override;
  void SetDrawMode(DrawMode mode) override;
  void Line(float x1, float y1, float x2, float y2, Rgb color) override;
  void Box(float x1, float y1, float x2, float y2, Rgb color) override;
  void Circle(float cx, float cy, float radius, Rgb color) override;
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override;
  void Polygon(std::span<const SurfacePoint> points, Rgb color) override;
  void PSet(float x, float y, Rgb color) override;
  void Print(std::string_view text) override;
  void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) override;
  void Cls() override;
  void ClearPicture() override;
  void SetPictureToImage() override;
  FontHandle CreateFontIndirect(const LogFont& font) override;
  FontHandle SelectObject(FontHandle font) override;
  bool DeleteObject(FontHandle font) override;

  void SetClip(std::span<const SurfacePoint> outline) override;
  void FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) override;
  void FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) override;

  // The calls named `name`, in order.
  std::vector<SurfaceCall> CallsNamed(const std::string& name) const;

  // Logs the image and gives ShowsImages.
  bool DrawImage(const std::string& path, const ImageCorners& corners, std::span<const SurfacePoint> clip) override;

  std::vector<SurfaceCall> Calls;
  // Calls past this many are counted, not kept.
  size_t KeepAtMost = SIZE_MAX;
  size_t CallCount = 0;
  // What DrawImage answers: whether the images asked for could be shown.
  bool ShowsImages = true;

 private:
  // Counts a call; true while calls are still kept.
  bool Keeping();
};

}  // namespace DXF
