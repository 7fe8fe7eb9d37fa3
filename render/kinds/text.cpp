// TEXT: one line of text (text_placement.h), whose string may be drawn as a
// line a pixel a character long.

#include <cmath>
#include <optional>
#include <string>

#include "dxf/text.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// A small whole number, or `fallback` for anything else.
int SmallInt(double number, int least, int most, int fallback) {
  return number >= least && number <= most ? static_cast<int>(number) : fallback;
}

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
  text.String = ShownCharacters(ReadText(e, String, spelled), spelled);
  if (const std::optional<Mapping> plane = ObjectSystemMapping(e)) text.OwnPlaneMirrors = plane->Mirrors();
  if (e.Values.size() <= Style) return text;  // a plain text holds no placement terms
  text.HasAlignment = true;
  ReadNumber(e, AlignmentX, text.Alignment.X);
  ReadNumber(e, AlignmentY, text.Alignment.Y);
  ReadNumber(e, WidthFactor, text.WidthFactor);
  ReadNumber(e, Oblique, text.Oblique);
  text.Generation = static_cast<int>(ReadFlags(e, Generation) & (kBackwards | kUpsideDown));
  text.Horizontal = SmallInt(Number(e, TextPositions::Horizontal), kLeft, kFit, kLeft);
  text.Vertical = SmallInt(Number(e, TextPositions::Vertical), kBaseline, kTop, kBaseline);
  // A style is a name; a number there is the position's default.
  if (e.Values[Style].Value.IsText()) text.Style = e.Values[Style].Value.TextView();
  return text;
}

void DrawTextEntity(const DrawContext& context, const EntityPlace& place) {
  std::string spelled;
  DrawSingleLineText(context, TextEntityLine(place.Entity(), spelled));
}

Box TextBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  std::string spelled;
  return SingleLineTextBox(drawing, TextEntityLine(place.Entity(), spelled));
}

size_t TextBytes(const PreparedDrawing&, const DxfEntity& e) { return StringBytes(e, TextPositions::String); }

void TextShownTexts(const PreparedDrawing& drawing, const EntityPlace& place, std::vector<ShownText>& texts) {
  std::string spelled;
  const SingleLineText text = TextEntityLine(place.Entity(), spelled);
  if (!text.String.empty())
    texts.push_back({std::string(text.String), text.Insertion, text.Height, SingleLineTextBox(drawing, text)});
}

void TextFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  std::string spelled;
  const SingleLineText text = TextEntityLine(place.Entity(), spelled);
  facts.push_back({"Insertion point", FactKind::Point, text.Insertion.X, text.Insertion.Y});
  facts.push_back({"Height", FactKind::Length, text.Height});
  facts.push_back({"Rotation", FactKind::Angle, text.Rotation});
  facts.push_back({"Text", FactKind::Text, 0, 0, std::string(text.String)});
}

}  // namespace

extern constinit const KindRendering kTextRendering = {.Bounds = TextBox,
                                                       .Draw = DrawTextEntity,
                                                       .TextBytes = TextBytes,
                                                       .ShownTexts = TextShownTexts,
                                                       .GeometryFacts = TextFacts};

}  // namespace DXF
