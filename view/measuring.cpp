#include "view/measuring.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace DXF {

double Measurement::AngleDegrees() const {
  if (Dx() == 0 && Dy() == 0) return 0;
  const double degrees = RadiansToDegrees(std::atan2(Dy(), Dx()));
  return degrees < 0 ? degrees + 360 : degrees;
}

std::string UnitName(int insunits) {
  // The codes of $INSUNITS, from 0 up.
  static constexpr std::array<std::string_view, 21> kNames = {
      "",           "inches",      "feet",        "miles",       "millimetres", "centimetres", "metres",
      "kilometres", "microinches", "mils",        "yards",       "angstroms",   "nanometres",  "microns",
      "decimetres", "decametres",  "hectometres", "gigametres",  "astronomical units", "light years", "parsecs"};
  if (insunits < 0 || size_t(insunits) >= kNames.size()) return {};
  return std::string(kNames[size_t(insunits)]);
}

std::string DescribeMeasurement(const Measurement& m, int insunits) {
  const std::string unit = UnitName(insunits);
  char text[256];
  std::snprintf(text, sizeof text, "distance %.3f%s%s  dx %.3f  dy %.3f  angle %.2f\u00B0", m.Distance(),
                unit.empty() ? "" : " ", unit.c_str(), m.Dx(), m.Dy(), m.AngleDegrees());
  return text;
}

double AreaMeasurement::Area() const {
  double twice = 0;
  for (size_t i = 0; i < Corners.size(); ++i) {
    const Point& a = Corners[i];
    const Point& b = Corners[(i + 1) % Corners.size()];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return std::fabs(twice) / 2;
}

double AreaMeasurement::Perimeter() const {
  if (Corners.size() < 2) return 0;
  double length = 0;
  for (size_t i = 0; i < Corners.size(); ++i) {
    const Point& a = Corners[i];
    const Point& b = Corners[(i + 1) % Corners.size()];
    length += VectorLength(b.X - a.X, b.Y - a.Y);
  }
  return length;
}

std::string DescribeArea(double area, double perimeter, int insunits) {
  const std::string unit = UnitName(insunits);
  char text[256];
  std::snprintf(text, sizeof text, "area %.3f%s%s  perimeter %.3f%s%s", area, unit.empty() ? "" : " square ",
                unit.c_str(), perimeter, unit.empty() ? "" : " ", unit.c_str());
  return text;
}

std::optional<Measurement> MeasureTool::Click(Point at) {
  if (!first_) {
    first_ = at;
    return std::nullopt;
  }
  const Measurement done{*first_, at};
  first_.reset();
  return done;
}

}  // namespace DXF
