#pragma once

#include <cmath>
#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raster/image_cache.h"
#include "raster/qt_painting.h"
#include "render/surface_base.h"

namespace DXF {

// What the surfaces that paint through a QPainter do alike: the pen given
// to the painter, the one rule by which everything is cut to the area
// before it reaches the painter, outlines of boxes, filled polygons and
// rings, text runs and their fonts, and images. A surface built on it gives
// the painter and draws its lines, curves, points and printed text itself.
class PaintedSurface : public SurfaceBase {
 public:
  void Box(float x1, float y1, float x2, float y2, Rgb color) override;
  void Polygon(std::span<const SurfacePoint> points, Rgb color) override;
  void FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) override;
  void FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) override;
  double TextAdvance(std::string_view text, const TextFace& face) override;
  void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) override;
  // Draws the image through the surface's cache of images: each file is read
  // once, and scaled once for each size it is shown at in turn.
  bool DrawImage(const std::string& path, const ImageCorners& corners, std::span<const SurfacePoint> clip) override;

  // Text of every face is drawn in `family` (one the application added, say)
  // instead of the system's closest match for the face; empty for that match.
  void SetFontFamily(const QString& family);
  // Why images could not be shown, one line per file (ImageCache::Problems).
  const std::vector<std::string>& ImageProblems() const { return images_.Problems(); }

 protected:
  using SurfaceBase::SurfaceBase;

  // The clip in the painter's pixels, as a path; empty for none.
  QPainterPath ClipPath() const;
  // The painter, active on the surface's device.
  virtual QPainter& Painter() = 0;
  // How what comes next is blended and smoothed, set with every pen and
  // fill: nothing here, for a device that writes out every change of state.
  virtual void SetBlending(QPainter&) {}
  // Something is about to be painted.
  virtual void WillPaint() {}
  // A text run (`frame` in pixels) drawn another way than by the painter;
  // false, with nothing drawn, for the painter to paint it.
  virtual bool BlendRun(std::string_view, const TextFace&, const TextFrame&, Rgb) { return false; }

  // The width of the pen in pixels: DrawWidth, unless the surface keeps widths that are not whole.
  virtual double PenWidth() const { return DrawWidth(); }
  // Whether a pen dashes as the surface's DrawStyle says, or draws solid
  // whatever it says (points and text).
  enum class PenDash { AsStyle, Solid };
  // Gives the painter the pen, with no brush, unless it has it already.
  void ApplyPen(Rgb color, PenDash dash = PenDash::AsStyle);
  // The dashes of the pen the painter has.
  DrawStyle PenStyle() const { return pen_.Style; }
  // The painter's pen is not known (a new painter, or one that a call
  // changed): the next pen is given to it whatever it is.
  void ForgetPen() { pen_ = PenKey(); }

  // Everything is cut to the area and this margin all round, in pixels,
  // before it reaches the painter: no coordinate of any size is handed to
  // its arithmetic, and a wide pen's edge beyond a side is never seen.
  double Margin() const { return DrawWidth() + 2; }
  // Cuts the segment (pixels) to the area and margin; false when nothing is left.
  [[nodiscard]] bool ClipToArea(double& x1, double& y1, double& x2, double& y2) const;
  // Whether a circle of `radius` pixels about (x, y) misses the area and margin.
  [[nodiscard]] bool OffArea(double x, double y, double radius) const;
  // Circles and arcs larger than this many pixels are drawn as clipped
  // segments: a device would be handed curves of any size, and the painter's
  // own curves would be flattened into far too many points.
  static constexpr double kLargestCurve = 20000;
  // Whether every one of the numbers is finite.
  static bool Finite(double a, double b, double c = 0, double d = 0) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
  }
  // The counter-clockwise sweep of an arc from `start` to `end` (radians):
  // from 0 to a whole turn, however many turns apart the two are.
  static double SweepOf(float start, float end);
  // A user point in pixels of the inner area.
  QPointF PixelPoint(SurfacePoint point) const { return {PixelX(double(point.X)), PixelY(double(point.Y))}; }

  RealisedFonts fonts_;
  RunFonts runFonts_;
  QString fontFamily_;
  ImageCache images_;

 private:
  // The rings filled with `brush` as FillPath and FillGradient fill them.
  void FillRings(const SurfaceRings& rings, FillRule rule, const QBrush& brush);
  // The fill's brush given to the painter, with no pen.
  QPainter& UseBrush(const QBrush& brush);

  // The pen last given to the painter, so that it is set again only when it
  // changes: a vector device writes out every change of state.
  struct PenKey {
    Rgb Color;
    double Width = -1;
    DrawStyle Style = DrawStyle::Solid;
    DrawMode Mode = DrawMode::CopyPen;
    friend bool operator==(const PenKey&, const PenKey&) = default;
  };
  PenKey pen_;
};

}  // namespace DXF
