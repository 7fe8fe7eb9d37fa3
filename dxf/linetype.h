#pragma once

// Linetypes, the dash patterns that entities and layers name (group 6), and
// lineweights (370), the widths they are plotted with: plain records of the
// drawing, read by linetype_table.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DXF {

// One element of a pattern, in drawing units at a linetype scale of 1.
struct LinetypeElement {
  double Length = 0;  // group 49: a dash when positive, a gap when negative, a dot when 0
  int Flags = 0;      // group 74: 1 rotation absolute, 2 a text, 4 a shape
  int Shape = 0;      // group 75, the shape number (or 0 for a text)
  std::string Style;  // group 340, the handle of the text style, as written
  double Scale = 1;   // group 46, the text's height at a linetype scale of 1
  double Rotation = 0;             // group 50, degrees
  double OffsetX = 0, OffsetY = 0;  // groups 44, 45: from the element's start, along and across the line
  std::string Text;                 // group 9

  bool IsText() const { return (Flags & 2) != 0 && !Text.empty(); }
  bool RotationAbsolute() const { return (Flags & 1) != 0; }
};

struct DxfLinetype {
  std::string Name;                       // group 2, trimmed and in capitals
  std::vector<LinetypeElement> Elements;  // in order; none for a solid line (CONTINUOUS)
  double TotalLength = 0;                 // group 40, as written; the elements' sum is what counts
  // The key of its name (LinetypeKeyOf), by which entities name it.
  uint32_t Key = 0;
};

// How many elements of a pattern are kept: CAD programs allow a dozen; a
// file that gives more has the rest left out, reported.
inline constexpr size_t kMostLinetypeElements = 64;

// A 32-bit key of a linetype name (trimmed, in any case), which an entity
// keeps instead of the name: 0 for BYLAYER, BYBLOCK and no name, never 0
// for any other.
uint32_t LinetypeKeyOf(std::string_view name);

// The lineweights CAD programs plot, in hundredths of a millimetre.
inline constexpr int16_t kStandardLineweights[] = {0,  5,  9,  13, 15, 18, 20, 25,  30,  35,  40,  50,
                                                   53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
// What a lineweight value (group 370) names besides a weight.
inline constexpr int16_t kLineweightByLayer = -1, kLineweightByBlock = -2, kLineweightDefault = -3;
// The weight of $LWDEFAULT when the header gives none.
inline constexpr int16_t kDefaultLineweight = 25;

// Whether a lineweight value (group 370) is BYLAYER, BYBLOCK, the default
// or a standard weight.
bool IsStandardLineweight(int value);
// What a lineweight value draws as: itself when standard, the standard
// weight nearest to a value from 0 to 211, BYLAYER for any other.
int16_t SoundLineweight(int value);
}  // namespace DXF
