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

inline bool IsFinite(Point p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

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
  // The sides of an empty box, beyond every coordinate a box holds.
  static constexpr double kBeyond = 9e99;
  double MinX = kBeyond, MinY = kBeyond, MaxX = -kBeyond, MaxY = -kBeyond;

  bool Empty() const { return MinX > MaxX || MinY > MaxY; }
  void Extend(double x, double y);
  void Extend(const Box& other);
  bool Intersects(const Box& other) const {
    return !Empty() && !other.Empty() && MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY &&
           other.MinY <= MaxY;
  }
};

// An affine map of the plane, p -> A p + offset, as blocks are placed into the
// drawing. Built from an insertion's terms: scale along x and y, then turn
// about the origin, then offset; a block inside a block is placed by the
// product of the two maps, so that a mirroring parent reverses the turns of
// what it holds and a non-uniform scale skews what is turned inside it.
class Mapping {
 public:
  Mapping() = default;
  Mapping(double ox, double oy, double sx, double sy, double rotation);  // rotation in radians
  // The map p -> (a b; c d) p + (ox, oy), the matrix by rows. A uniform one
  // gets insertion terms too: a turn, after a flip along x when it mirrors.
  static Mapping FromMatrix(double a, double b, double c, double d, double ox, double oy);
  // The map that moves every point by (dx, dy) and does nothing more.
  static Mapping Translation(double dx, double dy) {
    Mapping moved;
    moved.offsetX_ = dx, moved.offsetY_ = dy;
    return moved;
  }

  Point Apply(double x, double y) const { return {a_ * x + b_ * y + offsetX_, c_ * x + d_ * y + offsetY_}; }
  // The box that holds `box` mapped (its four corners mapped).
  Box Apply(const Box& box) const;
  // A vector (a difference of points) mapped: the linear part alone.
  Point ApplyToVector(double x, double y) const { return {a_ * x + b_ * y, c_ * x + d_ * y}; }
  // A block inserted inside a block placed by this mapping, by the insertion's
  // terms: this mapping applied after the insertion's own.
  Mapping Nested(double x, double y, double sx, double sy, double rotation) const;
  // This mapping applied after `inner`.
  Mapping After(const Mapping& inner) const;

  double OffsetX() const { return offsetX_; }
  double OffsetY() const { return offsetY_; }
  double Determinant() const { return a_ * d_ - b_ * c_; }
  // Whether the map turns the plane over (a mirror image).
  bool Mirrors() const { return Determinant() < 0; }
  // Whether the map is a similarity: one scale in every direction, angles
  // kept or, when it mirrors, reversed. Circles stay circles only then.
  bool IsUniform() const;
  // The lengths that the unit vectors along x and y take.
  double ScaleAlongX() const { return std::hypot(a_, c_); }
  double ScaleAlongY() const { return std::hypot(b_, d_); }
  // The direction, in radians, that the direction `angle` takes.
  double MappedAngle(double angle) const;

  // For a uniform map, its terms as an insertion gives them: the map is a
  // scale whose sign along x and y FlipsX and FlipsY give, then the Turn()
  // (radians). For a map made of insertions these are the insertions' own
  // terms combined; for any other uniform map, a turn with no flip along x.
  double Turn() const { return turn_; }
  bool FlipsX() const { return flipX_; }
  bool FlipsY() const { return flipY_; }

 private:
  double a_ = 1, b_ = 0, c_ = 0, d_ = 1;  // the matrix, by rows
  double offsetX_ = 0, offsetY_ = 0;
  double turn_ = 0;
  bool flipX_ = false, flipY_ = false;
};

// An elliptical arc as DrawEllipse takes it: the centre, the end of the major
// axis relative to it, the minor/major ratio (negative: the minor axis lies
// clockwise of the major), and the parameters in radians.
struct EllipticArc {
  Point Centre, Major;
  double Ratio = 1, Start = 0, End = 0;
};

// The arc mapped: the same points, with the axes and parameters worked out
// anew for a map that is not uniform (its mapped axes are no longer
// perpendicular).
EllipticArc MapEllipticArc(const Mapping& mapping, const EllipticArc& arc);

}  // namespace DXF
