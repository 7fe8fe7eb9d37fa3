// The drawing and the box of a line of text (TEXT and the kinds that share
// its placement).

#include <cmath>
#include <string>
#include <utility>

#include "dxf/text.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"
#include "render/surface_base.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

SingleLineText TextEntityLine(const DxfEntity& e, std::string& spelled) {
  using namespace TextPositions;
  SingleLineText text;
  ReadNumber(e, X, text.Insertion.X);
  ReadNumber(e, Y, text.Insertion.Y);
  ReadNumber(e, Height, text.Height);
  ReadNumber(e, Rotation, text.Rotation);
  // Within a turn, so that the box and the font turn the text alike
  // whatever the angle's size.
  if (std::isfinite(text.Rotation)) text.Rotation = std::fmod(text.Rotation, 360);
  text.String = ReadText(e, String, spelled);
  return text;
}

}  // namespace

TextStyleTerms StyleTermsOf(const PreparedDrawing&, std::string_view) { return {}; }

TextFace StyleFace(const PreparedDrawing&, std::string_view) { return {}; }

TextFace NamedFace(const PreparedDrawing&, std::string_view, bool, bool) { return {}; }

double MeasureAdvance(const PreparedDrawing&, std::string_view text, const TextFace&) {
  return SurfaceBase::kEstimatedAdvance * double(CountUtf8Characters(text));
}

// Under a uniform map the text turns with the map's own terms and keeps
// reading forwards; under any other, it runs along its mapped baseline.
void DrawSingleLineText(const DrawContext& context, const SingleLineText& text) {
  const Mapping& m = context.Map;
  const Point at = m.Apply(text.Insertion.X, text.Insertion.Y);
  const double turned = m.IsUniform() ? text.Rotation + RadiansToDegrees(m.Turn())
                                      : RadiansToDegrees(m.MappedAngle(DegreesToRadians(text.Rotation)));
  DrawText(context.Surface, at.X, at.Y, turned, text.Height * m.ScaleAlongY(), text.String, context.Color);
}

// Its insertion point, `height` above it and an estimate of its width (one
// height a character), turned with the text.
Box SingleLineTextBox(const PreparedDrawing&, const SingleLineText& text) {
  const double x = text.Insertion.X, y = text.Insertion.Y, height = text.Height;
  const double turn = DegreesToRadians(text.Rotation);
  const double width = height * double(CountUtf8Characters(text.String));
  const double c = std::cos(turn), s = std::sin(turn);
  Box box;
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{width, 0.0}, std::pair{0.0, height}, std::pair{width, height}})
    box.Extend(x + u * c - v * s, y + u * s + v * c);
  return box;
}

void DrawTextEntity(const DrawContext& context, const EntityPlace& place) {
  std::string spelled;
  DrawSingleLineText(context, TextEntityLine(place.Entity(), spelled));
}

Box TextBox(const PreparedDrawing& drawing, const EntityPlace& place, int) {
  std::string spelled;
  return SingleLineTextBox(drawing, TextEntityLine(place.Entity(), spelled));
}

}  // namespace DXF
