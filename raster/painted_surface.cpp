/*
 * Turns drawing calls in user coordinates into QPainter calls: boxes and polygons are mapped to
 * pixels, dropped if a coordinate is not finite, and held to the area plus a margin before they
 * are painted. Outlines take their pen from ApplyPen, which leaves the painter alone while pen_
 * shows the same pen is set. Fills go through UseBrush, which takes the pen away and so resets
 * pen_. Code that changes the painter's pen elsewhere must call ForgetPen too, or a later outline
 * may be drawn with the wrong pen.
 */
#include "raster/painted_surface.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace DXF {

double PaintedSurface::SweepOf(float start, float end) {
  double sweep = double(end) - double(start);
  // Adds just enough whole turns to reach zero or more: from 3π/2 to π/2 the difference is -π, one
  // turn is added and the sweep is π. Equal angles stay at 0, while 0 to 2π stays a whole turn.
  if (sweep < 0) sweep += 2 * kPi * std::ceil(-sweep / (2 * kPi));
  return std::min(sweep, 2 * kPi);
}

QPainterPath PaintedSurface::ClipPath() const {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  if (Clip().size() < 3) return path;
  QPolygonF outline;
  const double margin = Margin() + 1e4;  // no coordinate of any size reaches the painter
  for (const SurfacePoint& point : Clip()) {
    const QPointF pixel = PixelPoint(point);
    if (!Finite(pixel.x(), pixel.y())) return QPainterPath();
    outline << pixel;
  }
  outline = ClipPolygon(std::move(outline), -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
  if (outline.size() < 3) {
    // A clip wholly off the area still cuts everything away.
    path.addRect(QRectF(-2, -2, 1, 1));
    return path;
  }
  path.addPolygon(outline);
  path.closeSubpath();
  return path;
}

void PaintedSurface::ApplyPen(Rgb color, PenDash dash) {
  WillPaint();
  QPainter& painter = Painter();
  const DrawStyle style = dash == PenDash::Solid ? DrawStyle::Solid : Style();
  const PenKey key{color, PenWidth(), style, Mode()};
  // The mode is part of the key, so a change of mode alone still reaches SetBlending below.
  if (key == pen_) return;
  pen_ = key;
  QPen pen(ToQColor(color));
  pen.setWidthF(PenWidth());
  pen.setStyle(PenStyleOf(style));
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  SetBlending(painter);
}

QPainter& PaintedSurface::UseBrush(const QBrush& brush) {
  WillPaint();
  QPainter& painter = Painter();
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  // Blended whatever was drawn before: a fill looks the same first or after a line.
  SetBlending(painter);
  ForgetPen();  // the painter's pen is none now: the next line sets it again
  return painter;
}

bool PaintedSurface::ClipToArea(double& x1, double& y1, double& x2, double& y2) const {
  const double margin = Margin();
  return ClipSegment(x1, y1, x2, y2, -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
}

// Tests the square around the circle, so a near miss at a corner counts as on the area: with a
// margin of 3, radius 10 about (-12, -12) is kept though it misses. That costs only a needless
// draw.
bool PaintedSurface::OffArea(double x, double y, double radius) const {
  const double margin = Margin();
  return x + radius < -margin || x - radius > WidthPixels() + margin || y + radius < -margin ||
         y - radius > HeightPixels() + margin;
}

void PaintedSurface::Box(float x1, float y1, float x2, float y2, Rgb color) {
  ApplyPen(color);
  const double left = PixelX(x1), top = PixelY(y1), right = PixelX(x2), bottom = PixelY(y2);
  if (!Finite(left, top, right, bottom)) return;
  const double margin = Margin();
  const double limitX = WidthPixels() + margin, limitY = HeightPixels() + margin;
  // One closed outline, so that its corners are not inverted twice.
  const QRectF rect(QPointF(std::clamp(left, -margin, limitX), std::clamp(top, -margin, limitY)),
                    QPointF(std::clamp(right, -margin, limitX), std::clamp(bottom, -margin, limitY)));
  Painter().drawRect(rect.normalized());
}

void PaintedSurface::Polygon(std::span<const SurfacePoint> points, Rgb color) {
  if (points.size() < 3) return;
  QPolygonF polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const SurfacePoint& point : points) {
    const QPointF pixel = PixelPoint(point);
    if (!Finite(pixel.x(), pixel.y())) return;
    polygon << pixel;
  }
  const double margin = Margin();
  polygon = ClipPolygon(std::move(polygon), -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
  if (polygon.size() < 3) return;
  // Reached only once something is left to fill, so a polygon cut away entirely leaves the
  // painter's pen and pen_ as they were.
  QPainter& painter = UseBrush(ToQColor(color));
  painter.drawPolygon(polygon, Qt::OddEvenFill);
  painter.setBrush(Qt::NoBrush);
}

void PaintedSurface::FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) {
  FillRings(rings, rule, QBrush(ToQColor(color)));
}

void PaintedSurface::FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) {
  const QPointF from = PixelPoint(gradient.From), to = PixelPoint(gradient.To);
  if (!Finite(from.x(), from.y(), to.x(), to.y())) return;
  FillRings(rings, rule, GradientBrush(gradient, from, to));
}

void PaintedSurface::FillRings(const SurfaceRings& rings, FillRule rule, const QBrush& brush) {
  const double margin = Margin();
  const auto pixel = [this](SurfacePoint point) { return PixelPoint(point); };
  // All rings go into one path, drawn at once, so that the fill rule can settle overlaps and holes
  // between them.
  const QPainterPath path =
      RingsPath(rings, rule, pixel, -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
  if (path.isEmpty()) return;
  QPainter& painter = UseBrush(brush);
  painter.drawPath(path);
  painter.setBrush(Qt::NoBrush);
}

double PaintedSurface::TextAdvance(std::string_view text, const TextFace& face) {
  return TextRunAdvance(runFonts_, text, face);
}

// Inverted text has hard edges, so that drawn twice it restores every pixel.
void PaintedSurface::DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) {
  const TextFrame pixels = PixelFrame(frame);
  // When BlendRun has drawn the run, neither WillPaint nor ForgetPen is called here.
  if (BlendRun(text, face, pixels, color)) return;
  WillPaint();
  PaintTextRun(Painter(), runFonts_, text, face, pixels, WidthPixels(), HeightPixels(), ToQColor(color),
               Mode() == DrawMode::Invert ? TextEdges::Hard : TextEdges::Smooth);
  ForgetPen();  // the painter's pen may have changed
}

bool PaintedSurface::DrawImage(const std::string& path, const ImageCorners& corners,
                               std::span<const SurfacePoint> clip) {
  QPolygonF outline;
  for (const SurfacePoint& point : clip) outline << PixelPoint(point);
  const double margin = Margin();
  // QRectF takes a width, not a right edge, hence the margin twice: 100 pixels with a margin of 3
  // run from -3 to 103.
  const QRectF area(-margin, -margin, WidthPixels() + 2 * margin, HeightPixels() + 2 * margin);
  // PaintImage restores the painter's state, so pen_ still holds and needs no ForgetPen.
  const bool shown = PaintImage(Painter(), images_, path, {PixelPoint(corners.TopLeft), PixelPoint(corners.TopRight),
                                                           PixelPoint(corners.BottomLeft), std::move(outline)}, area);
  if (shown) WillPaint();
  return shown;
}

void PaintedSurface::SetFontFamily(const QString& family) {
  fontFamily_ = family;
  fonts_.SetFamily(family);
  runFonts_.SetFamily(family);
}

}  // namespace DXF
