#pragma once

#include <QColor>
#include <QPainter>
#include <string_view>

#include "raster/image_cache.h"
#include "raster/qt_painting.h"
#include "render/surface_base.h"

namespace DXF {

// A surface that paints through a QPainter onto whatever device it is active
// on (an SVG or PDF writer, an image, a printer), in vector form: lines,
// curves and text stay lines, curves and text. The area drawn is
// widthPixels x heightPixels units of the painter's coordinates from its
// origin; a caller that wants it larger on the device scales the painter
// first, so that pens and text grow with it.
//
// What is painted cannot be read back: the surface keeps no background
// picture, and Cls and ClearPicture clear the area to white.
class PainterSurface : public SurfaceBase {
 public:
  PainterSurface(QPainter& painter, int widthPixels, int heightPixels);

  void Line(float x1, float y1, float x2, float y2, Rgb color) override;
  void Box(float x1, float y1, float x2, float y2, Rgb color) override;
  void Circle(float cx, float cy, float radius, Rgb color) override;
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override;
  void PSet(float x, float y, Rgb color) override;
  void Print(std::string_view text) override;
  double TextAdvance(std::string_view text, const TextFace& face) override;
  void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) override;
  void Polygon(std::span<const SurfacePoint> points, Rgb color) override;
  void Cls() override;
  void ClearPicture() override;
  void SetPictureToImage() override {}

  QColor BackColor() const { return Qt::white; }
  // As RasterSurface::SetFontFamily.
  void SetFontFamily(const QString& family) {
    fonts_.SetFamily(family);
    runFonts_.SetFamily(family);
  }
  // As RasterSurface::DrawImage; the image is written out at the size it is shown at.
  bool DrawImage(const std::string& path, const ImageCorners& corners, std::span<const SurfacePoint> clip) override;
  const std::vector<std::string>& ImageProblems() const { return images_.Problems(); }

  void FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) override;
  void FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) override;

 private:
  // Whether a pen dashes as the surface's DrawStyle says, or draws solid
  // whatever it says (text).
  enum class PenDash { AsStyle, Solid };
  void ApplyPen(Rgb color, PenDash dash = PenDash::AsStyle);
  // A line in the area's units, clipped to the area (and a margin) first, so
  // that no coordinate of any size reaches the device.
  void StrokeLine(double x1, double y1, double x2, double y2);
  void StrokeArcAsSegments(double cx, double cy, double radius, double start, double end, int segments);
  double Margin() const { return DrawWidth() + 2; }
  void Clear();

  QPainter* painter_;
  RealisedFonts fonts_;
  RunFonts runFonts_;
  // The pen last given to the painter: a vector device writes out every
  // change of state, so the pen is set again only when it changes.
  struct PenKey {
    Rgb Color;
    int Width = -1;
    DrawStyle Style = DrawStyle::Solid;
    friend bool operator==(const PenKey&, const PenKey&) = default;
  };
  PenKey pen_;
  // Nothing is painted since the area was last cleared: clearing again adds nothing.
  bool blank_ = false;
  ImageCache images_;
  // The rings filled with `brush` as FillPath and FillGradient fill them.
  void FillRings(const SurfaceRings& rings, FillRule rule, const QBrush& brush);
};

}  // namespace DXF
