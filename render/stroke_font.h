#pragma once

// Single-stroke fonts: the Hershey vector fonts, read from their .jhf text,
// which draw the texts of styles that name an SHX font. A glyph is a few
// polylines, drawn as lines through any surface, so a stroked text looks
// the same on screen, in a picture, a vector file and on paper.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "render/drawing_surface.h"

namespace DXF {

// A point of a glyph in text units: x from the glyph's left edge, y up from
// the baseline, a text unit being the height of a capital letter (as an SHX
// font's text height is).
struct StrokePoint {
  float X = 0, Y = 0;
};

struct StrokeGlyph {
  float Advance = 0;                // text units
  std::vector<StrokePoint> Points;  // of every stroke, back to back
  std::vector<uint16_t> Ends;       // one past the last point of each stroke
};

class StrokeFont {
 public:
  // The font of a .jhf file's text: its glyphs in order are the characters
  // from the space (32) up to '~' (126); glyphs past those are left out.
  // Nothing for a text that is no such font (a record cut short, a point
  // outside the glyph alphabet, more bytes than a font holds, no glyph).
  static std::optional<StrokeFont> Parse(std::string_view text);

  // The glyph of `c`; nullptr where the font has none.
  const StrokeGlyph* Glyph(char32_t c) const {
    return c >= kFirst && c < kFirst + glyphs_.size() && glyphs_[c - kFirst] ? &*glyphs_[c - kFirst] : nullptr;
  }

  static constexpr char32_t kFirst = 32;
  static constexpr size_t kMostGlyphs = 95;
  // Larger files are no font: the largest Hershey file is a few tens of kilobytes.
  static constexpr size_t kMostBytes = 1 << 20;

 private:
  std::vector<std::optional<StrokeGlyph>> glyphs_;
};

// How the strokes of a text are drawn: the pen's width in pixels, one by
// default (a lineweight may ask for more).
struct StrokePen {
  int Pixels = 1;
};

// Draws the glyphs of `text` (UTF-8) that `font` has, placed by `frame`
// (surface coordinates, text units as the font's), each stroke as lines in
// `color`; `unstroked` is given every run of characters the font lacks, with
// the distance along the baseline where it starts, in text units, and must
// give back its advance. The pen's width is restored after.
using UnstrokedRun = std::function<double(std::string_view run, double along)>;
void DrawStrokedText(DrawingSurface& surface, const StrokeFont& font, std::string_view text, const TextFrame& frame,
                     Rgb color, const StrokePen& pen, const UnstrokedRun& unstroked);
// The advance of `text` in `font`, in text units, `unstroked` giving that of
// each run of characters the font lacks.
double StrokedAdvance(const StrokeFont& font, std::string_view text,
                      const std::function<double(std::string_view run)>& unstroked);

}  // namespace DXF
