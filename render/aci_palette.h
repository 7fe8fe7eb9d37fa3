#pragma once

// The colours of CAD programs: the standard table of colour numbers 1 to 255,
// and the choice between it and the viewer's own sixteen colours.

#include <cstdint>

#include "render/drawing_surface.h"

namespace DXF {

// Which table colour numbers are drawn by: the viewer's own sixteen colours
// (PaletteColor / AciToColor), or the standard table of CAD programs, where
// true colours count and BYBLOCK follows the insertion.
enum class ColorScheme : uint8_t { Design, Cad };
enum class Background : uint8_t { White, Black };

struct ColorChoice {
  ColorScheme Scheme = ColorScheme::Design;
  Background Back = Background::White;
  // Each entity drawn in its lineweight (370), as on a sheet of 96 dots to
  // the inch, in place of its pen width (39).
  bool Lineweights = false;
  friend bool operator==(const ColorChoice&, const ColorChoice&) = default;
};

// The standard colour of number 1..255. Number 7 is given as white; it is drawn
// in the foreground colour of the background. Every other number is black.
Rgb AciPaletteColor(int number);
// A true colour 0xRRGGBB (group 420).
Rgb TrueColorRgb(int32_t rrggbb);
// Whether a group 420 value is a true colour: 0 to 0xFFFFFF.
inline bool IsTrueColor(int64_t value) { return value >= 0 && value <= 0xFFFFFF; }

// Inline, as the redraw asks for them per entity.
inline Rgb BackgroundColor(Background back) { return back == Background::Black ? Rgb{} : Rgb{255, 255, 255}; }
// What colour number 7 shows on `back`: black on white, white on black.
inline Rgb ForegroundColor(Background back) { return back == Background::Black ? Rgb{255, 255, 255} : Rgb{}; }
// A colour of the viewer's own table as it is drawn on `back`: on black, the
// black that the table gives every number it does not name is drawn in the
// foreground, as CAD programs draw colour 7.
inline Rgb ViewerColorOn(Rgb color, Background back) {
  return back == Background::Black && color == Rgb{} ? ForegroundColor(back) : color;
}

}  // namespace DXF
