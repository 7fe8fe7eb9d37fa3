#pragma once

// What the Properties of a pick show: the entity's kind, handle, layer,
// colour and linetype as they resolve, its geometry in drawing units where
// it is drawn, and the insertions that led to it. No Qt.

#include <optional>
#include <string>
#include <vector>

#include "render/prepared_drawing.h"
#include "view/entity_pick.h"

namespace DXF {

struct PropertyLine {
  std::string Name;
  std::string Value;
};

// The lines of the Properties of `picked`, in the order shown.
std::vector<PropertyLine> DescribePick(const PreparedDrawing& drawing, const PickedEntity& picked);

// What a closed entity encloses, in drawing units where it is drawn.
struct EnclosedArea {
  double Area = 0;
  double Perimeter = 0;  // under an uneven scale, along its mean
};

// The area and perimeter `picked` encloses, from its kind's geometry facts;
// nothing for a kind that gives none (an open curve, a text).
std::optional<EnclosedArea> PickedArea(const PreparedDrawing& drawing, const PickedEntity& picked);

// The lines as text, one "Name: Value" a line: what Copy puts on the clipboard.
std::string PropertiesText(const std::vector<PropertyLine>& lines);

// A number in drawing units as the Properties show it: at most four
// decimals, no trailing zeros ("12.5", "-0.3333", "1e+300" beyond 1e15).
std::string UnitsText(double value);

}  // namespace DXF
