#pragma once

// Plane geometry in drawing coordinates, all in double precision.

#include <cmath>
#include <utility>

namespace DXF {

// π as every degree/radian conversion of the program uses it.
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kHalfPi = 1.570796326794895;

inline double DegreesToRadians(double degrees) { return degrees * kPi / 180; }
inline double RadiansToDegrees(double radians) { return radians * 180 / kPi; }

struct Point {
  double X = 0, Y = 0;
};

// The polar angle of (x, y) in radians, in [0, 2π]; π/2 for the zero vector.
double VectorAngle(double x, double y);
double VectorLength(double x, double y);
double PointDistance(Point p, Point q);
// (x, y) turned about the origin by `angle` radians counter-clockwise, through its polar form.
double RotatedX(double x, double y, double angle);
double RotatedY(double x, double y, double angle);
// One step into [0, 360]: 360 stays 360 and 725 gives 365.
double NormaliseDegrees(double degrees);

template <typename T>
void SwapValues(T& a, T& b) {
  std::swap(a, b);
}

// An axis-aligned box; an empty box holds no point.
struct Box {
  double MinX = 9e99, MinY = 9e99, MaxX = -9e99, MaxY = -9e99;

  bool Empty() const { return MinX > MaxX || MinY > MaxY; }
  void Extend(double x, double y);
  void Extend(const Box& other);
  bool Intersects(const Box& other) const {
    return !Empty() && !other.Empty() && MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY &&
           other.MinY <= MaxY;
  }
};

// The mapping of a block's points into the drawing: scale, then turn about the
// origin, then offset.
struct Mapping {
  double OffsetX = 0, OffsetY = 0, ScaleX = 1, ScaleY = 1, Rotation = 0;  // rotation in radians

  Mapping() = default;
  Mapping(double ox, double oy, double sx, double sy, double rotation);
  Point Apply(double x, double y) const;
  // The box that holds `box` mapped (its four corners mapped).
  Box Apply(const Box& box) const;
  // A block inserted inside a block placed by this mapping: its offset is this
  // mapping of its insertion point, the scales multiply and the rotations add.
  Mapping Nested(double x, double y, double sx, double sy, double rotation) const;

 private:
  double cos_ = 1, sin_ = 0;
};

}  // namespace DXF
