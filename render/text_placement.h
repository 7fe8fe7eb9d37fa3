#pragma once

// A line of text as TEXT, ATTRIB and ATTDEF give it: what each kind reads
// into one record, placed and measured the same way for all of them.

#include <string_view>
#include <vector>

#include "render/drawing_surface.h"
#include "render/entity_rendering.h"
#include "render/geometry.h"

namespace DXF {

// How far below its baseline and above it a text's characters may ink, in
// capital heights, which its box holds: descenders and brackets, reaching a
// third of a capital below in the heavy face and further in some fonts, and
// accents over capitals.
inline constexpr double kInkBelow = 0.45;
inline constexpr double kInkAbove = 1.3;

// The justifications (72 and 73) and mirror flags (71) as files give them.
inline constexpr int kLeft = 0, kCentre = 1, kRight = 2, kAligned = 3, kMiddle = 4, kFit = 5;
inline constexpr int kBaseline = 0, kBottom = 1, kHalfway = 2, kTop = 3;
inline constexpr int kBackwards = 2, kUpsideDown = 4;

// In the coordinates of the entity's list; angles in degrees.
struct SingleLineText {
  std::string_view String;  // UTF-8, as read
  Point Insertion;          // 10/20
  Point Alignment;          // 11/21, when HasAlignment
  bool HasAlignment = false;
  double Height = 0;        // 40
  double Rotation = 0;      // 50
  double WidthFactor = 1;   // 41
  double Oblique = 0;       // 51
  int Generation = 0;       // 71: 2 drawn backwards, 4 upside down
  int Horizontal = 0;       // 72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int Vertical = 0;         // 73 (74 of an attribute): 0 baseline, 1 bottom, 2 middle, 3 top
  std::string_view Style;   // 7, the name of its text style; empty for STANDARD
  bool OwnPlaneMirrors = false;  // its extrusion (a TEXT's (0, 0, -1)) mirrors it, glyphs and all
};

// What a text style gives the texts that name it (the STYLE table's 40, 41,
// 50 and 71); these are the terms of a text whose style gives none.
struct TextStyleTerms {
  double FixedHeight = 0;  // used where the text's own height is 0; 0 for none
  double WidthFactor = 1;
  double Oblique = 0;      // degrees
  int Generation = 0;      // 2 drawn backwards, 4 upside down
};
TextStyleTerms StyleTermsOf(const PreparedDrawing& drawing, std::string_view style);

// The face a text of style `style` is drawn in: the surface's own face but
// where the drawing's fonts are chosen.
TextFace StyleFace(const PreparedDrawing& drawing, std::string_view style);
// The face of a font that a text names inline (an MTEXT's \f code), in the
// same manner.
TextFace NamedFace(const PreparedDrawing& drawing, std::string_view family, bool bold, bool italic);

// Under the drawing's fonts: the one light sans-serif face of the SHX fonts,
// which cannot be read; the face a font name (an SHX or TrueType file, a
// family) asks for, without fontconfig; and the installed faces of a STYLE
// table's fonts, each found through fontconfig, in the table's order.
TextFace ShxFontFace();
// Whether a style's font name (empty: STANDARD's default, txt) names an SHX font.
bool NamesShxFont(std::string_view font);
TextFace GuessedFontFace(std::string_view font);
std::vector<TextFace> DrawingFontFaces(const std::vector<DxfTextStyle>& styles);
// The path of the font file fontconfig matches to `family` in that weight
// and slant, as Qt matches it; empty where none is found.
std::string MatchedFontFile(const std::string& family, bool black, bool bold, bool italic);

// The advance of `text` in `face`, in text units (see TextFrame), by the
// measure the drawing's boxes and layouts use, so that a text is laid out
// and boxed alike.
double MeasureAdvance(const PreparedDrawing& drawing, std::string_view text, const TextFace& face);

void DrawSingleLineText(const DrawContext& context, const SingleLineText& text);
// The bytes of the string at `position` of a line of text (TEXT, ATTRIB,
// ATTDEF); 0 where it holds none.
size_t StringBytes(const DxfEntity& entity, size_t position);
// Where the text is drawn, in the coordinates of its list.
Box SingleLineTextBox(const PreparedDrawing& drawing, const SingleLineText& text);

}  // namespace DXF
