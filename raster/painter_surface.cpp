#include "raster/painter_surface.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/geometry.h"

namespace DXF {

namespace {

// Circles and arcs larger than this many units are drawn as clipped segments,
// as on the raster surface: a device would be handed curves of any size.
constexpr double kLargestCurve = 20000;

bool Finite(double a, double b, double c = 0, double d = 0) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

PainterSurface::PainterSurface(QPainter& painter, int widthPixels, int heightPixels)
    : SurfaceBase(widthPixels, heightPixels), painter_(&painter) {}

// The inverting mode only draws the window's magnify band, which no export
// shows: it is painted as the copy mode, which every device has.
void PainterSurface::ApplyPen(Rgb color, PenDash dash) {
  blank_ = false;
  const DrawStyle style = dash == PenDash::Solid ? DrawStyle::Solid : Style();
  const PenKey key{color, DrawWidth(), style};
  if (key == pen_) return;
  pen_ = key;
  QPen pen(ToQColor(color));
  pen.setWidth(DrawWidth());
  pen.setStyle(PenStyleOf(style));
  pen.setCapStyle(Qt::FlatCap);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
}

void PainterSurface::StrokeLine(double x1, double y1, double x2, double y2) {
  if (!Finite(x1, y1, x2, y2)) return;
  const double margin = Margin();
  if (!ClipSegment(x1, y1, x2, y2, -margin, -margin, WidthPixels() + margin, HeightPixels() + margin)) return;
  painter_->drawLine(QLineF(x1, y1, x2, y2));
}

void PainterSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  ApplyPen(color);
  StrokeLine(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void PainterSurface::Box(float x1, float y1, float x2, float y2, Rgb color) {
  ApplyPen(color);
  const double left = PixelX(x1), top = PixelY(y1), right = PixelX(x2), bottom = PixelY(y2);
  if (!Finite(left, top, right, bottom)) return;
  const double margin = Margin();
  const double limitX = WidthPixels() + margin, limitY = HeightPixels() + margin;
  const QRectF rect(QPointF(std::clamp(left, -margin, limitX), std::clamp(top, -margin, limitY)),
                    QPointF(std::clamp(right, -margin, limitX), std::clamp(bottom, -margin, limitY)));
  painter_->drawRect(rect.normalized());
}

// Filled in copy mode, as every call of this surface draws.
void PainterSurface::Polygon(std::span<const SurfacePoint> points, Rgb color) {
  if (points.size() < 3) return;
  QPolygonF polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const SurfacePoint& point : points) {
    const double x = PixelX(double(point.X)), y = PixelY(double(point.Y));
    if (!Finite(x, y)) return;
    polygon << QPointF(x, y);
  }
  const double margin = Margin();
  polygon = ClipPolygon(std::move(polygon), -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
  if (polygon.size() < 3) return;
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(ToQColor(color));
  painter_->drawPolygon(polygon, Qt::OddEvenFill);
  painter_->setBrush(Qt::NoBrush);
  pen_ = PenKey();  // the painter's pen is none now: the next line sets it again
}

void PainterSurface::Circle(float cx, float cy, float radius, Rgb color) {
  Arc(cx, cy, radius, color, 0, float(2 * kPi));
}

void PainterSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  ApplyPen(color);
  const double x = PixelX(cx), y = PixelY(cy), r = std::fabs(PixelLength(radius));
  if (!Finite(x, y, r, double(start) + double(end))) return;
  const double margin = Margin();
  if (x + r < -margin || x - r > WidthPixels() + margin || y + r < -margin || y - r > HeightPixels() + margin) return;
  double span = double(end) - double(start);
  if (span < 0) span += 2 * kPi * std::ceil(-span / (2 * kPi));
  span = std::min(span, 2 * kPi);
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

double PainterSurface::TextAdvance(std::string_view text, const TextFace& face) {
  return TextRunAdvance(runFonts_, text, face);
}

void PainterSurface::DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) {
  PaintTextRun(*painter_, runFonts_, text, face, PixelFrame(frame), WidthPixels(), HeightPixels(), ToQColor(color),
               TextEdges::Smooth);
  pen_ = PenKey();
}

void PainterSurface::Clear() {
  if (blank_) return;
  painter_->fillRect(QRectF(0, 0, WidthPixels(), HeightPixels()), BackColor());
  blank_ = true;
}

void PainterSurface::Cls() { Clear(); }

void PainterSurface::ClearPicture() { Clear(); }

bool PainterSurface::DrawImage(const std::string& path, const ImageCorners& corners,
                               std::span<const SurfacePoint> clip) {
  const auto inArea = [this](SurfacePoint point) { return QPointF(PixelX(double(point.X)), PixelY(double(point.Y))); };
  QPolygonF outline;
  for (const SurfacePoint& point : clip) outline << inArea(point);
  const double margin = Margin();
  const QRectF area(-margin, -margin, WidthPixels() + 2 * margin, HeightPixels() + 2 * margin);
  const bool shown = PaintImage(*painter_, images_, path, {inArea(corners.TopLeft), inArea(corners.TopRight),
                                                           inArea(corners.BottomLeft), std::move(outline)}, area);
  if (shown) blank_ = false;
  return shown;
}

void PainterSurface::FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) {
  FillRings(rings, rule, QBrush(ToQColor(color)));
}

void PainterSurface::FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) {
  const QPointF from(PixelX(double(gradient.From.X)), PixelY(double(gradient.From.Y)));
  const QPointF to(PixelX(double(gradient.To.X)), PixelY(double(gradient.To.Y)));
  if (!Finite(from.x(), from.y(), to.x(), to.y())) return;
  FillRings(rings, rule, GradientBrush(gradient, from, to));
}

void PainterSurface::FillRings(const SurfaceRings& rings, FillRule rule, const QBrush& brush) {
  const double margin = Margin();
  const auto pixel = [this](SurfacePoint point) { return QPointF(PixelX(double(point.X)), PixelY(double(point.Y))); };
  const QPainterPath path =
      RingsPath(rings, rule, pixel, -margin, -margin, WidthPixels() + margin, HeightPixels() + margin);
  if (path.isEmpty()) return;
  QPainter& painter = *painter_;
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawPath(path);
  painter.setBrush(Qt::NoBrush);
  pen_ = PenKey();  // the painter's pen is none now: the next line sets it again
}

}  // namespace DXF
