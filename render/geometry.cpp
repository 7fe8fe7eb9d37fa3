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
    : offsetX_(ox), offsetY_(oy), turn_(rotation), flipX_(sx < 0), flipY_(sy < 0) {
  const double cosine = std::cos(rotation), sine = std::sin(rotation);
  a_ = cosine * sx;
  b_ = -sine * sy;
  c_ = sine * sx;
  d_ = cosine * sy;
  if (rotation == 0) b_ = c_ = 0;
}

Mapping Mapping::FromMatrix(double a, double b, double c, double d, double ox, double oy) {
  Mapping mapping;
  mapping.a_ = a, mapping.b_ = b, mapping.c_ = c, mapping.d_ = d;
  mapping.offsetX_ = ox, mapping.offsetY_ = oy;
  // A mirror is (turn by θ) · (x -> -x) = (-cos θ, -sin θ; -sin θ, cos θ).
  mapping.flipX_ = mapping.Mirrors();
  mapping.turn_ = mapping.flipX_ ? std::atan2(-b, d) : std::atan2(c, a);
  return mapping;
}

bool Mapping::IsUniform() const {
  const double tolerance = 1e-9 * (std::fabs(a_) + std::fabs(b_) + std::fabs(c_) + std::fabs(d_));
  const bool turn = std::fabs(a_ - d_) <= tolerance && std::fabs(b_ + c_) <= tolerance;
  const bool mirror = std::fabs(a_ + d_) <= tolerance && std::fabs(b_ - c_) <= tolerance;
  return turn || mirror;
}

double Mapping::MappedAngle(double angle) const {
  const Point direction = ApplyToVector(std::cos(angle), std::sin(angle));
  return std::atan2(direction.Y, direction.X);
}

Box Mapping::Apply(const Box& box) const {
  Box mapped;
  if (box.Empty()) return mapped;
  // Each coordinate of the map grows or shrinks with x and with y, its
  // rounding too, so two corners give its least and its most: those of the
  // four corners, but for a corner beyond reach (of an empty box's sides,
  // or not finite), which the box of the corners one by one leaves out.
  const auto mappedX = [&](bool most) {
    return a_ * ((a_ >= 0) == most ? box.MaxX : box.MinX) + b_ * ((b_ >= 0) == most ? box.MaxY : box.MinY) + offsetX_;
  };
  const auto mappedY = [&](bool most) {
    return c_ * ((c_ >= 0) == most ? box.MaxX : box.MinX) + d_ * ((d_ >= 0) == most ? box.MaxY : box.MinY) + offsetY_;
  };
  const Box spanned{mappedX(false), mappedY(false), mappedX(true), mappedY(true)};
  const auto within = [](double value) { return std::fabs(value) < Box::kBeyond; };
  if (within(spanned.MinX) && within(spanned.MinY) && within(spanned.MaxX) && within(spanned.MaxY)) return spanned;
  for (const auto& [x, y] : {std::pair{box.MinX, box.MinY}, std::pair{box.MaxX, box.MinY},
                             std::pair{box.MinX, box.MaxY}, std::pair{box.MaxX, box.MaxY}}) {
    const Point p = Apply(x, y);
    mapped.Extend(p.X, p.Y);
  }
  return mapped;
}

Mapping Mapping::After(const Mapping& inner) const {
  Mapping product;
  product.a_ = a_ * inner.a_ + b_ * inner.c_;
  product.b_ = a_ * inner.b_ + b_ * inner.d_;
  product.c_ = c_ * inner.a_ + d_ * inner.c_;
  product.d_ = c_ * inner.b_ + d_ * inner.d_;
  const Point offset = Apply(inner.offsetX_, inner.offsetY_);
  product.offsetX_ = offset.X;
  product.offsetY_ = offset.Y;
  if (IsUniform()) {
    // A flip along one axis alone turns what follows it the other way.
    const bool reverses = flipX_ != flipY_;
    product.turn_ = turn_ + (reverses ? -inner.turn_ : inner.turn_);
    product.flipX_ = flipX_ != inner.flipX_;
    product.flipY_ = flipY_ != inner.flipY_;
  } else {
    product.turn_ = std::atan2(product.c_, product.a_);
    product.flipY_ = product.Mirrors();
  }
  return product;
}

Mapping Mapping::Nested(double x, double y, double sx, double sy, double rotation) const {
  return After(Mapping(x, y, sx, sy, rotation));
}

EllipticArc MapEllipticArc(const Mapping& mapping, const EllipticArc& arc) {
  EllipticArc mapped = arc;
  mapped.Centre = mapping.Apply(arc.Centre.X, arc.Centre.Y);
  const Point major = mapping.ApplyToVector(arc.Major.X, arc.Major.Y);
  if (mapping.IsUniform()) {
    mapped.Major = major;
    if (mapping.Mirrors()) mapped.Ratio = -arc.Ratio;
    return mapped;
  }
  // The point at parameter t is c + p cos t + q sin t, p and q the mapped
  // major and minor axes, no longer perpendicular. Shifting the parameter by
  // tau makes them so: the axes of the mapped ellipse.
  const Point q = mapping.ApplyToVector(-arc.Ratio * arc.Major.Y, arc.Ratio * arc.Major.X);
  const double pp = major.X * major.X + major.Y * major.Y, qq = q.X * q.X + q.Y * q.Y;
  const double pq = major.X * q.X + major.Y * q.Y;
  const double tau = 0.5 * std::atan2(2 * pq, pp - qq);
  const double cosine = std::cos(tau), sine = std::sin(tau);
  const Point axis{major.X * cosine + q.X * sine, major.Y * cosine + q.Y * sine};
  const Point other{q.X * cosine - major.X * sine, q.Y * cosine - major.Y * sine};
  const double axisLength = VectorLength(axis.X, axis.Y);
  mapped.Major = axis;
  if (axisLength == 0) {
    mapped.Ratio = 0;
  } else {
    // `other` is the minor axis, turned a quarter counter-clockwise from the major or clockwise.
    const double side = axis.X * other.Y - axis.Y * other.X;
    mapped.Ratio = (side < 0 ? -1 : 1) * VectorLength(other.X, other.Y) / axisLength;
  }
  mapped.Start = arc.Start - tau;
  mapped.End = arc.End - tau;
  return mapped;
}

}  // namespace DXF
