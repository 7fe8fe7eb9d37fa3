#pragma once

// Measuring between two points picked on the drawing, in drawing units
// (y up). No Qt.

#include <optional>
#include <string>
#include <vector>

#include "render/geometry.h"

namespace DXF {

struct Measurement {
  Point From, To;
  double Dx() const { return To.X - From.X; }
  double Dy() const { return To.Y - From.Y; }
  double Distance() const { return VectorLength(Dx(), Dy()); }
  // Counter-clockwise from the x axis, in degrees, in [0, 360).
  double AngleDegrees() const;
};

// The name of a $INSUNITS code ("millimetres" for 4); empty for 0 (unitless)
// and for codes that name no unit.
std::string UnitName(int insunits);

// "distance 5.000 mm  dx 3.000  dy 4.000  angle 53.13°": the unit named
// when `insunits` names one.
std::string DescribeMeasurement(const Measurement& measurement, int insunits);

// A polygon measured corner by corner, closed back to its first corner.
struct AreaMeasurement {
  std::vector<Point> Corners;
  // Enclosed, whichever way round the corners go; 0 below three corners.
  double Area() const;
  // Round every side, the closing one included; 0 below two corners.
  double Perimeter() const;
};

// "area 12.000 square millimetres  perimeter 14.000 millimetres": the unit named when `insunits` names one.
std::string DescribeArea(double area, double perimeter, int insunits);

// The two clicks of a measurement: the first starts it, the second ends it
// and gives the result; a third starts the next one.
class MeasureTool {
 public:
  // A click at `at`: the measurement it ends, or nothing when it starts one.
  std::optional<Measurement> Click(Point at);
  void Cancel() { first_.reset(); }
  // The first point of a measurement under way.
  const std::optional<Point>& Started() const { return first_; }

 private:
  std::optional<Point> first_;
};

}  // namespace DXF
