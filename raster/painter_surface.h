#pragma once

#include <QColor>
#include <QPainter>
#include <string_view>

#include "raster/painted_surface.h"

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
//
// Images are written out at the size they are shown at.
class PainterSurface : public PaintedSurface {
 public:
  PainterSurface(QPainter& painter, int widthPixels, int heightPixels);

  void Line(float x1, float y1, float x2, float y2, Rgb color) override;
  void Circle(float cx, float cy, float radius, Rgb color) override;
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override;
  void PSet(float x, float y, Rgb color) override;
  void Print(std::string_view text) override;
  void Cls() override;
  void ClearPicture() override;
  void SetPictureToImage() override {}
  // A sheet's pen keeps its width exactly: a lineweight is its millimetres on paper.
  void SetDrawWidth(int pixels) override;
  void SetPenWidth(double pixels) override;

  QColor BackColor() const { return Qt::white; }

 private:
  QPainter& Painter() final { return *painter_; }
  double PenWidth() const final { return exactWidth_ > 0 ? exactWidth_ : DrawWidth(); }
  void WillPaint() final { blank_ = false; }
  void ClipChanged() final;
  // A line in the area's units, clipped to the area (and a margin) first, so
  // that no coordinate of any size reaches the device.
  void StrokeLine(double x1, double y1, double x2, double y2);
  void StrokeArcAsSegments(double cx, double cy, double radius, double start, double end, int segments);
  void Clear();

  QPainter* painter_;
  // The painter's own clip, which a clip of the surface cuts within and gives back.
  bool outerClipping_ = false, cutting_ = false;
  QPainterPath outerClip_;
  // Nothing is painted since the area was last cleared: clearing again adds nothing.
  bool blank_ = false;
  double exactWidth_ = 0;  // of SetPenWidth; 0 for the whole DrawWidth
};

}  // namespace DXF
