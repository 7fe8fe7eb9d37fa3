#include "raster/painter_surface.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/geometry.h"

namespace DXF {

// The inverting mode only draws the window's magnify band, which no export
// shows: it is painted as the copy mode, which every device has.
PainterSurface::PainterSurface(QPainter& painter, int widthPixels, int heightPixels)
    : PaintedSurface(widthPixels, heightPixels), painter_(&painter) {}

void PainterSurface::StrokeLine(double x1, double y1, double x2, double y2) {
  if (!Finite(x1, y1, x2, y2)) return;
  if (!ClipToArea(x1, y1, x2, y2)) return;
  painter_->drawLine(QLineF(x1, y1, x2, y2));
}

void PainterSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  ApplyPen(color);
  StrokeLine(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void PainterSurface::Circle(float cx, float cy, float radius, Rgb color) {
  Arc(cx, cy, radius, color, 0, float(2 * kPi));
}

void PainterSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  ApplyPen(color);
  const double x = PixelX(cx), y = PixelY(cy), r = std::fabs(PixelLength(radius));
  if (!Finite(x, y, r, double(start) + double(end))) return;
  if (OffArea(x, y, r)) return;
  const double span = SweepOf(start, end);
  if (r > kLargestCurve) return StrokeArcAsSegments(x, y, r, start, start + span, 4096);
  const QRectF bounds(x - r, y - r, 2 * r, 2 * r);
  if (span >= 2 * kPi - 1e-9) {
    painter_->drawEllipse(bounds);
    return;
  }
  QPainterPath path;
  path.arcMoveTo(bounds, RadiansToDegrees(start));
  path.arcTo(bounds, RadiansToDegrees(start), RadiansToDegrees(span));
  painter_->drawPath(path);
}

// Screen y grows downwards, so counter-clockwise on screen is -sin.
void PainterSurface::StrokeArcAsSegments(double cx, double cy, double radius, double start, double end, int segments) {
  const double step = (end - start) / segments;
  double previousX = cx + radius * std::cos(start), previousY = cy - radius * std::sin(start);
  for (int k = 1; k <= segments; ++k) {
    const double angle = start + k * step;
    const double x = cx + radius * std::cos(angle), y = cy - radius * std::sin(angle);
    StrokeLine(previousX, previousY, x, y);
    previousX = x, previousY = y;
  }
}

// A square of the pen's width, drawn as a line as long as the pen is wide:
// a point with a flat cap has no extent on some vector devices, and a filled
// square would change the painter's state twice for every point.
void PainterSurface::PSet(float x, float y, Rgb color) {
  const double px = PixelX(x), py = PixelY(y), side = DrawWidth();
  if (!Finite(px, py) || px < -side || py < -side || px > WidthPixels() + side || py > HeightPixels() + side) return;
  ApplyPen(color, PenDash::Solid);
  painter_->drawLine(QLineF(px - side / 2, py, px + side / 2, py));
}

void PainterSurface::Print(std::string_view text) {
  const LogFont* selected = SelectedFont();
  const LogFont font = selected ? *selected : kDefaultPrintFont;
  const TextPlacement placement =
      PlaceText(text, font, PixelX(CurrentX()), PixelY(CurrentY()), WidthPixels(), HeightPixels());
  if (placement.Shown.empty()) return;
  ApplyPen(ForeColor(), PenDash::Solid);
  if (!placement.Legible()) {
    const QLineF foot = placement.FootLine(font);
    return StrokeLine(foot.x1(), foot.y1(), foot.x2(), foot.y2());
  }
  PaintText(*painter_, placement, fonts_.Of(font), TextEdges::Smooth);
}

void PainterSurface::Clear() {
  if (blank_) return;
  painter_->fillRect(QRectF(0, 0, WidthPixels(), HeightPixels()), BackColor());
  blank_ = true;
}

void PainterSurface::Cls() { Clear(); }

void PainterSurface::ClearPicture() { Clear(); }

void PainterSurface::SetDrawWidth(int pixels) {
  PaintedSurface::SetDrawWidth(pixels);
  if (pixels >= 1) exactWidth_ = 0;
}

void PainterSurface::SetPenWidth(double pixels) {
  // Held as the whole width too, which sizes the margins of clipping.
  PaintedSurface::SetPenWidth(pixels);
  if (pixels > 0 && pixels <= kWidestPen) exactWidth_ = pixels;
}

void PainterSurface::ClipChanged() {
  if (!cutting_) {
    outerClipping_ = painter_->hasClipping();
    outerClip_ = painter_->clipPath();
  }
  cutting_ = !Clip().empty();
  if (outerClipping_) painter_->setClipPath(outerClip_);
  else painter_->setClipping(false);
  if (cutting_) painter_->setClipPath(ClipPath(), outerClipping_ ? Qt::IntersectClip : Qt::ReplaceClip);
  ForgetPen();
}

}  // namespace DXF
