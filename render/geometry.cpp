#include "render/geometry.h"

#include <algorithm>
#include <cmath>

namespace DXF {

double VectorAngle(double x, double y) {
  double degrees;
  if (x == 0) {
    degrees = y >= 0 ? 90 : 270;
  } else if (y == 0) {
    degrees = x >= 0 ? 0 : 180;
  } else {
    degrees = std::atan(y / x) * 180 / kPi;
    if (degrees < 0) degrees += 360;
    if (degrees > 360) degrees -= 360;
    if (x < 0) degrees += 180;
    if (y < 0 && degrees < 90) degrees += 180;
    if (degrees < 0) degrees += 360;
    if (degrees > 360) degrees -= 360;
  }
  return degrees * kPi / 180;
}

double VectorLength(double x, double y) { return std::sqrt(x * x + y * y); }

double PointDistance(Point p, Point q) { return VectorLength(q.X - p.X, q.Y - p.Y); }

double RotatedX(double x, double y, double angle) { return VectorLength(x, y) * std::cos(VectorAngle(x, y) + angle); }

double RotatedY(double x, double y, double angle) { return VectorLength(x, y) * std::sin(VectorAngle(x, y) + angle); }

double NormaliseDegrees(double degrees) {
  if (degrees > 360) return degrees - 360;
  if (degrees < 0) return degrees + 360;
  return degrees;
}

void Box::Extend(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  MinX = std::min(MinX, x);
  MinY = std::min(MinY, y);
  MaxX = std::max(MaxX, x);
  MaxY = std::max(MaxY, y);
}

void Box::Extend(const Box& other) {
  if (other.Empty()) return;
  Extend(other.MinX, other.MinY);
  Extend(other.MaxX, other.MaxY);
}

Mapping::Mapping(double ox, double oy, double sx, double sy, double rotation)
    : OffsetX(ox), OffsetY(oy), ScaleX(sx), ScaleY(sy), Rotation(rotation),
      cos_(std::cos(rotation)), sin_(std::sin(rotation)) {}

// The same turn as RotatedX/RotatedY, with the sine and cosine worked out once
// per mapping rather than through the polar form for every point.
Point Mapping::Apply(double x, double y) const {
  x *= ScaleX;
  y *= ScaleY;
  if (Rotation != 0) {
    const double turnedX = x * cos_ - y * sin_;
    y = x * sin_ + y * cos_;
    x = turnedX;
  }
  return {x + OffsetX, y + OffsetY};
}

Box Mapping::Apply(const Box& box) const {
  Box mapped;
  if (box.Empty()) return mapped;
  for (const auto& [x, y] : {std::pair{box.MinX, box.MinY}, std::pair{box.MaxX, box.MinY},
                             std::pair{box.MinX, box.MaxY}, std::pair{box.MaxX, box.MaxY}}) {
    const Point p = Apply(x, y);
    mapped.Extend(p.X, p.Y);
  }
  return mapped;
}

Mapping Mapping::Nested(double x, double y, double sx, double sy, double rotation) const {
  const Point offset = Apply(x, y);
  return Mapping(offset.X, offset.Y, ScaleX * sx, ScaleY * sy, Rotation + rotation);
}

}  // namespace DXF
