#pragma once

// A drawing printed at a scale such as 1:100: how much of it a sheet shows.
// No Qt.

#include <optional>

#include "render/geometry.h"

namespace DXF {

// The millimetres one drawing unit stands for, by its $INSUNITS code; a
// unitless drawing (0) and an unknown code count their units as millimetres.
[[nodiscard]] double MillimetresPerUnit(int insunits);

// The rectangle of drawing space (y up) that a printable area of
// paperWidth x paperHeight millimetres shows at the scale 1:`denominator`
// (one length on paper for `denominator` of the same length in the
// drawing), centred on the centre of `area`. Nothing for an empty area or a
// scale or paper that is not a positive finite size.
[[nodiscard]] std::optional<Box> ScaledSheetView(const Box& area, double paperWidth, double paperHeight,
                                                 double denominator, int insunits);

}  // namespace DXF
