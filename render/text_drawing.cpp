// The drawing and the box of a line of text, as TEXT, ATTRIB and ATTDEF give
// it (text_placement.h).

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "dxf/text.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"
#include "render/stroke_font.h"
#include "render/surface_base.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// How far a descender reaches below the baseline, in capital heights, as in
// most fonts: where a text justified to its bottom stands.
constexpr double kDescent = 0.3;
// A text drawn smaller than this many pixels is a line along its baseline.
constexpr double kSmallestGlyphs = 2;
// Beyond these a width factor or an oblique angle is no text: the style's, or none, is used.
constexpr double kWidestFactor = 100;
constexpr double kSteepestOblique = 85;

// The terms a text is drawn with: its own where it gives them, else its style's.
struct ResolvedTerms {
  double Height = 0, WidthFactor = 1, Oblique = 0;
  int Generation = 0;
};

bool UsableWidthFactor(double factor) { return factor >= 1 / kWidestFactor && factor <= kWidestFactor; }
bool UsableOblique(double degrees) { return std::fabs(degrees) <= kSteepestOblique; }

ResolvedTerms ResolveTerms(const SingleLineText& text, const TextStyleTerms& style) {
  ResolvedTerms terms;
  terms.Height = text.Height != 0 ? text.Height : style.FixedHeight;
  terms.WidthFactor = text.WidthFactor != 1 && UsableWidthFactor(text.WidthFactor) ? text.WidthFactor : style.WidthFactor;
  terms.Oblique = text.Oblique != 0 && UsableOblique(text.Oblique) ? text.Oblique : style.Oblique;
  terms.Generation = (text.Generation != 0 ? text.Generation : style.Generation) & (kBackwards | kUpsideDown);
  return terms;
}

// A text that asks for nothing beyond its point, height and turn, in the
// default face: drawn as texts always were, by Print, which reads forwards
// in a mirrored place; a text its own plane mirrors is drawn as a run,
// whose glyphs the map mirrors too.
bool IsPlain(const SingleLineText& text, const TextStyleTerms& style, const TextFace& face) {
  const bool justified = text.HasAlignment && (text.Horizontal != kLeft || text.Vertical != kBaseline);
  const ResolvedTerms terms = ResolveTerms(text, style);
  return !justified && face == TextFace{} && terms.WidthFactor == 1 && terms.Oblique == 0 && terms.Generation == 0 &&
         (text.Height != 0 || style.FixedHeight == 0) && !text.OwnPlaneMirrors;
}

// A text placed in the coordinates of its list: the left end of its
// baseline, one text unit along the baseline and one up the characters, and
// the advance of its string in text units.
struct LineFrame {
  Point Origin, Along, Up;
  double Advance = 0;
};

Point Turned(double u, double v, double c, double s) { return {u * c - v * s, u * s + v * c}; }


// The single-stroke font that draws a text of style `style`; nullptr for the face.
const StrokeFont* StrokeFontOf(const PreparedDrawing& drawing, std::string_view style) {
  return drawing.StyleStrokeFont(drawing.StyleIndex(style.empty() ? std::string_view("STANDARD") : style));
}

// The advance of a line of text in its stroke font where it has one, the
// characters that font lacks measured in `face`.
double LineAdvance(const PreparedDrawing& drawing, std::string_view text, const TextFace& face,
                   const StrokeFont* strokes) {
  if (!strokes) return MeasureAdvance(drawing, text, face);
  return StrokedAdvance(*strokes, text, [&](std::string_view run) { return MeasureAdvance(drawing, run, face); });
}

std::optional<LineFrame> FrameOf(const PreparedDrawing& drawing, const SingleLineText& text, const TextFace& face,
                                 const StrokeFont* strokes) {
  ResolvedTerms terms = ResolveTerms(text, StyleTermsOf(drawing, text.Style));
  const double advance = LineAdvance(drawing, text.String, face, strokes);
  double turn = std::isfinite(text.Rotation) ? DegreesToRadians(text.Rotation) : 0;
  Point anchor = text.HasAlignment && (text.Horizontal != kLeft || text.Vertical != kBaseline) ? text.Alignment
                                                                                               : text.Insertion;
  double u = 0, v = 0;  // where the anchor lies from the baseline's left end, in text units
  const Point span{text.Alignment.X - text.Insertion.X, text.Alignment.Y - text.Insertion.Y};
  const double length = std::hypot(span.X, span.Y);
  const bool between = text.Horizontal == kAligned || text.Horizontal == kFit;
  if (between && length > 0 && std::isfinite(length) && advance > 0) {
    // The baseline runs from the insertion point to the alignment point; a
    // text drawn backwards starts at the far end and runs back along it.
    anchor = (terms.Generation & kBackwards) ? text.Alignment : text.Insertion;
    turn = std::atan2(span.Y, span.X);
    if (text.Horizontal == kAligned)
      terms.Height = length / (advance * terms.WidthFactor);
    else if (terms.Height > 0)
      terms.WidthFactor = length / (advance * terms.Height);
  } else if (between) {
    anchor = text.Insertion;  // two equal points: the text stands at the first, in its own size
  } else {
    const double width = advance * terms.WidthFactor;
    if (text.Horizontal == kCentre || text.Horizontal == kMiddle) u = width / 2;
    if (text.Horizontal == kRight) u = width;
    if (text.Horizontal == kMiddle || text.Vertical == kHalfway) v = 0.5;
    if (text.Horizontal != kMiddle && text.Vertical == kBottom) v = -kDescent;
    if (text.Horizontal != kMiddle && text.Vertical == kTop) v = 1;
  }
  const double height = terms.Height;
  if (!(height > 0) || !std::isfinite(height) || !IsFinite(anchor)) return std::nullopt;
  // Mirroring turns the text about its anchor.
  const double alongSign = (terms.Generation & kBackwards) ? -1 : 1;
  const double upSign = (terms.Generation & kUpsideDown) ? -1 : 1;
  const double c = std::cos(turn), s = std::sin(turn);
  const double slant = std::tan(DegreesToRadians(terms.Oblique));
  LineFrame frame;
  frame.Along = Turned(alongSign * height * terms.WidthFactor, 0, c, s);
  frame.Up = Turned(alongSign * height * slant, upSign * height, c, s);
  frame.Origin = {anchor.X - u * frame.Along.X - v * frame.Up.X, anchor.Y - u * frame.Along.Y - v * frame.Up.Y};
  frame.Advance = advance;
  if (!IsFinite(frame.Origin) || !IsFinite(frame.Along) || !IsFinite(frame.Up)) return std::nullopt;
  return frame;
}

// How many heights of its cell a plain text takes along its baseline: one a
// character, or what the surface's face prints where that is wider (a text
// of capitals such as W and M, or of symbols such as @).
double PlainCells(const PreparedDrawing& drawing, std::string_view text) {
  const double characters = double(CountUtf8Characters(text));
  const PrintedWidth& printed = drawing.Text().PrintWidth;
  if (!printed) return characters;
  const double width = printed(text);
  return width > characters && std::isfinite(width) ? width : characters;
}

// Where Print's cell of a text goes when the map does more than turn and
// scale it: within the text's mapped cell (the box its facts are culled and
// fitted by), its baseline along the mapped one, whichever way is nearer the
// direction `turned`, and its characters upright to that baseline, so that a
// mirrored text reads forwards in its mirrored place. A sheared cell holds
// the upright one that fits in it, as wide as the box reckons the text.
struct PlacedCell {
  Point Origin;
  double Degrees = 0, Height = 0;
};

std::optional<PlacedCell> CellInPlace(const PreparedDrawing& drawing, const Mapping& m, const SingleLineText& text,
                                      double turned) {
  const double turn = DegreesToRadians(text.Rotation), c = std::cos(turn), s = std::sin(turn);
  const double cells = PlainCells(drawing, text.String);
  const Point along = m.ApplyToVector(text.Height * cells * c, text.Height * cells * s);
  const Point up = m.ApplyToVector(-text.Height * s, text.Height * c);
  const double length = std::hypot(along.X, along.Y);
  if (!(length > 0) || !std::isfinite(length) || !IsFinite(up) || !std::isfinite(turned)) return std::nullopt;
  Point dir{along.X / length, along.Y / length};
  const double drawn = DegreesToRadians(turned);
  if (dir.X * std::cos(drawn) + dir.Y * std::sin(drawn) < 0) dir = {-dir.X, -dir.Y};
  const Point normal{-dir.Y, dir.X};
  // The cell in coordinates along `dir` and `normal` from the mapped insertion.
  const double alongA = along.X * dir.X + along.Y * dir.Y;
  const double alongB = up.X * dir.X + up.Y * dir.Y, acrossB = up.X * normal.X + up.Y * normal.Y;
  const double depth = std::fabs(acrossB);
  PlacedCell cell;
  if (!(depth > 0)) return cell;  // a cell of no height holds no characters
  // The lower of the two long sides, where it starts, and how far the upper one is shifted along it.
  const double lowest = std::fmin(0.0, acrossB);
  const double start = (acrossB >= 0 ? 0.0 : alongB) + std::fmin(0.0, alongA);
  const double shift = acrossB >= 0 ? alongB : -alongB;
  cell.Height = std::fmin(depth, length / (cells + std::fabs(shift) / depth));
  const double u = start + std::fmax(0.0, shift * cell.Height / depth);
  const Point at = m.Apply(text.Insertion.X, text.Insertion.Y);
  cell.Origin = {at.X + u * dir.X + lowest * normal.X, at.Y + u * dir.Y + lowest * normal.Y};
  cell.Degrees = RadiansToDegrees(std::atan2(dir.Y, dir.X));
  return cell;
}

// Print's way: the text's cell stands on its insertion point; under a
// uniform map it turns with the map's own terms and keeps reading forwards,
// under any other it runs along its mapped baseline. Either way it is drawn
// within its mapped cell.
void DrawPlainText(const DrawContext& context, const SingleLineText& text) {
  const Mapping& m = context.Map;
  const bool uniform = m.IsUniform();
  const double turned = uniform ? text.Rotation + RadiansToDegrees(m.Turn())
                                : RadiansToDegrees(m.MappedAngle(DegreesToRadians(text.Rotation)));
  const double height = text.Height * m.ScaleAlongY();
  // A turn and a scale, with no flip: Print's cell is the mapped cell.
  const bool turnedAlone = uniform && !m.FlipsX() && !m.FlipsY() && !m.Mirrors();
  const std::optional<PlacedCell> cell = turnedAlone ? std::nullopt : CellInPlace(context.Drawing, m, text, turned);
  if (cell) {
    if (!(cell->Height > 0)) return;
    DrawText(context.Surface, cell->Origin.X, cell->Origin.Y, cell->Degrees, std::fmin(height, cell->Height),
             text.String, context.Color);
    return;
  }
  const Point at = m.Apply(text.Insertion.X, text.Insertion.Y);
  DrawText(context.Surface, at.X, at.Y, turned, height, text.String, context.Color);
}

// How far below the insertion point Print's characters ink, in heights of
// its cell: the heavy face's descenders and brackets reach 0.15 of one,
// the fonts that fall back for other scripts further.
constexpr double kPlainInkBelow = 0.3;

// From kPlainInkBelow under its insertion point to `height` above it, and
// its width (PlainCells), turned with the text.
Box PlainTextBox(const PreparedDrawing& drawing, const SingleLineText& text) {
  const double x = text.Insertion.X, y = text.Insertion.Y, height = text.Height;
  const double turn = DegreesToRadians(text.Rotation);
  const double width = height * PlainCells(drawing, text.String);
  const double c = std::cos(turn), s = std::sin(turn);
  Box box;
  for (const double u : {0.0, width})
    for (const double v : {-kPlainInkBelow * height, height}) box.Extend(x + u * c - v * s, y + u * s + v * c);
  return box;
}

}  // namespace

TextStyleTerms StyleTermsOf(const PreparedDrawing& drawing, std::string_view style) {
  const int k = drawing.StyleIndex(style.empty() ? std::string_view("STANDARD") : style);
  if (k < 0) return {};
  const DxfTextStyle& read = drawing.Model().Styles[size_t(k)];
  TextStyleTerms terms;
  terms.FixedHeight = read.FixedHeight;
  terms.WidthFactor = UsableWidthFactor(read.WidthFactor) ? read.WidthFactor : 1;
  terms.Oblique = UsableOblique(read.Oblique) ? read.Oblique : 0;
  terms.Generation = read.Generation & (kBackwards | kUpsideDown);
  return terms;
}

TextFace StyleFace(const PreparedDrawing& drawing, std::string_view style) {
  if (!drawing.Text().DrawingFonts) return {};
  const int k = drawing.StyleIndex(style.empty() ? std::string_view("STANDARD") : style);
  // A style the table does not hold has the font of STANDARD's default, an SHX font.
  return k < 0 ? ShxFontFace() : drawing.StyleFontFace(size_t(k));
}

TextFace NamedFace(const PreparedDrawing& drawing, std::string_view family, bool bold, bool italic) {
  if (!drawing.Text().DrawingFonts) return {};
  TextFace face = GuessedFontFace(family);
  face.Bold = face.Bold || bold;
  face.Italic = face.Italic || italic;
  return face;
}

double MeasureAdvance(const PreparedDrawing& drawing, std::string_view text, const TextFace& face) {
  if (text.empty()) return 0;
  if (const TextMeasure& measure = drawing.Text().Measure) {
    const double advance = measure(text, face);
    if (advance >= 0 && std::isfinite(advance)) return advance;
  }
  return SurfaceBase::kEstimatedAdvance * double(CountUtf8Characters(text));
}

void DrawSingleLineText(const DrawContext& context, const SingleLineText& text) {
  const TextFace face = StyleFace(context.Drawing, text.Style);
  if (IsPlain(text, StyleTermsOf(context.Drawing, text.Style), face)) return DrawPlainText(context, text);
  const StrokeFont* strokes = StrokeFontOf(context.Drawing, text.Style);
  const std::optional<LineFrame> frame = FrameOf(context.Drawing, text, face, strokes);
  if (!frame || frame->Advance == 0) return;
  const Mapping& m = context.Map;
  const Point origin = m.Apply(frame->Origin.X, frame->Origin.Y);
  const auto mapped = [&](const Point& axis) {
    const Point end = m.Apply(frame->Origin.X + axis.X, frame->Origin.Y + axis.Y);
    return Point{end.X - origin.X, end.Y - origin.Y};
  };
  const Point along = mapped(frame->Along), up = mapped(frame->Up);
  // Surface coordinates have y downwards.
  const double upPixels = context.UnitsPerPixel > 0 ? std::hypot(up.X, up.Y) / context.UnitsPerPixel : kSmallestGlyphs;
  if (upPixels < kSmallestGlyphs) {
    const double reach = frame->Advance;
    context.Surface.Line(float(origin.X), float(-origin.Y), float(origin.X + reach * along.X),
                         float(-(origin.Y + reach * along.Y)), context.Color);
    return;
  }
  const TextFrame placed{float(origin.X), float(-origin.Y), float(along.X), float(-along.Y), float(up.X), float(-up.Y)};
  if (!strokes) return context.Surface.DrawTextRun(text.String, face, placed, context.Color);
  // Characters the stroke font lacks are drawn in the face, where they fall.
  const auto unstroked = [&](std::string_view run, double start) {
    TextFrame at = placed;
    at.X += float(start * placed.AlongX);
    at.Y += float(start * placed.AlongY);
    context.Surface.DrawTextRun(run, face, at, context.Color);
    return MeasureAdvance(context.Drawing, run, face);
  };
  // A pen of one pixel, until the strokes follow the text's lineweight.
  DrawStrokedText(context.Surface, *strokes, text.String, placed, context.Color, StrokePen{}, unstroked);
}

Box SingleLineTextBox(const PreparedDrawing& drawing, const SingleLineText& text) {
  const TextFace face = StyleFace(drawing, text.Style);
  if (IsPlain(text, StyleTermsOf(drawing, text.Style), face)) return PlainTextBox(drawing, text);
  const std::optional<LineFrame> frame = FrameOf(drawing, text, face, StrokeFontOf(drawing, text.Style));
  Box box;
  if (!frame || frame->Advance == 0) return box;
  for (const double u : {0.0, frame->Advance})
    for (const double v : {-kInkBelow, kInkAbove})
      box.Extend(frame->Origin.X + u * frame->Along.X + v * frame->Up.X,
                 frame->Origin.Y + u * frame->Along.Y + v * frame->Up.Y);
  return box;
}

size_t StringBytes(const DxfEntity& entity, size_t position) {
  if (position >= entity.Values.size() || !entity.Values[position].Value.IsText()) return 0;
  return entity.Values[position].Value.TextView().size();
}

}  // namespace DXF
