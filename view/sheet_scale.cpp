#include "view/sheet_scale.h"

#include <array>
#include <cmath>

namespace DXF {

double MillimetresPerUnit(int insunits) {
  // The codes of $INSUNITS, from 0 up, in millimetres.
  static constexpr std::array<double, 21> kMillimetres = {
      1,      25.4,   304.8,   1609344, 1,      10,      1000,        1e6,         25.4e-6,     0.0254, 914.4,
      1e-7,   1e-6,   1e-3,    100,     1e4,    1e5,     1e12,        1.495978707e14, 9.4607304725808e18,
      3.0856775814913673e19};
  if (insunits < 0 || size_t(insunits) >= kMillimetres.size()) return 1;
  return kMillimetres[size_t(insunits)];
}

std::optional<Box> ScaledSheetView(const Box& area, double paperWidth, double paperHeight, double denominator,
                                   int insunits) {
  const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
  if (area.Empty() || !positive(paperWidth) || !positive(paperHeight) || !positive(denominator)) return std::nullopt;
  const double unitsPerMillimetre = denominator / MillimetresPerUnit(insunits);
  const double halfWidth = paperWidth * unitsPerMillimetre / 2, halfHeight = paperHeight * unitsPerMillimetre / 2;
  const double centreX = (area.MinX + area.MaxX) / 2, centreY = (area.MinY + area.MaxY) / 2;
  if (!std::isfinite(halfWidth + halfHeight + centreX + centreY)) return std::nullopt;
  return Box{centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight};
}

}  // namespace DXF
