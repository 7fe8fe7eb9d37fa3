#include "dxf/kinds/spline.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "dxf/entity_kind.h"
#include "dxf/drawing_model.h"

namespace DXF {

namespace {

std::string ShortNumber(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// A spline that FlattenSpline would refuse whatever its knots and weights:
// a degree out of 1..10, or too few points. Counts 72 to 74 are not trusted;
// the points are counted.
std::optional<std::string> CheckSpline(const DxfEntity& spline) {
  using namespace SplinePositions;
  const double degree = FixedNumber(spline, Degree).value_or(0);
  if (!(degree >= 1 && degree <= 10) || degree != std::floor(degree))
    return "its degree (71) " + ShortNumber(degree) + " is not a whole number from 1 to 10";
  size_t controls = 0, fitPoints = 0;
  for (const DxfGroup& group : RepeatedGroupsOf(spline)) {
    controls += group.Code == ControlX;
    fitPoints += group.Code == FitX;
  }
  if (controls == 0 && fitPoints >= 2) return std::nullopt;
  if (controls == 0) return "it has no control points and " + std::to_string(fitPoints) + " fit points";
  if (controls < static_cast<size_t>(degree) + 1)
    return "it has " + std::to_string(controls) + " control points, fewer than its degree " + ShortNumber(degree) +
           " + 1";
  return std::nullopt;
}

}  // namespace

KindLayout SplineKindLayout() {
  using namespace SplinePositions;
  return CheckedBy(InWorldCoordinates(MakeKindLayout(EntityKind::Spline, "SPLINE", kFixed,
                                                     {ControlX, ControlY, Knot, Weight, FitX, FitY})),
                   CheckSpline);
}

}  // namespace DXF
