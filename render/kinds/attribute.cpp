// ATTRIB and ATTDEF: the line of text (text_placement.h) of an attribute, or
// of an attribute definition outside a block.

#include <cmath>
#include <optional>
#include <string>

#include "dxf/kinds/insert.h"
#include "dxf/text.h"
#include "render/entity_rendering.h"
#include "render/insertion_cells.h"
#include "render/prepared_drawing.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// A justification or flag word as a small whole number; 0 for any other value.
int SmallWholeNumber(const DxfEntity& e, size_t position) {
  double number = 0;
  if (!ReadNumber(e, position, number) || !(number >= 0 && number <= 255)) return 0;
  return static_cast<int>(number);
}

// The line of text an attribute draws, its value, or an attribute
// definition outside a block, its tag; nothing for an invisible attribute
// and for a definition in a block, which only says what an insertion asks.
std::optional<SingleLineText> AttributeLine(const PreparedDrawing& drawing, const EntityPlace& place,
                                            std::string& spelled) {
  using namespace AttributePositions;
  const DxfEntity& e = place.Entity();
  const bool definition = e.KindId == EntityKind::AttDef;
  if (definition && &place.List != &drawing.Model().Entities) return std::nullopt;
  if (!definition && (ReadFlags(e, Flags) & Invisible) != 0) return std::nullopt;
  SingleLineText text;
  ReadNumber(e, X, text.Insertion.X);
  ReadNumber(e, Y, text.Insertion.Y);
  ReadNumber(e, AlignmentX, text.Alignment.X);
  ReadNumber(e, AlignmentY, text.Alignment.Y);
  ReadNumber(e, Height, text.Height);
  ReadNumber(e, Rotation, text.Rotation);
  ReadNumber(e, WidthFactor, text.WidthFactor);
  ReadNumber(e, Oblique, text.Oblique);
  text.Generation = SmallWholeNumber(e, Generation);
  text.Horizontal = SmallWholeNumber(e, Horizontal);
  text.Vertical = SmallWholeNumber(e, Vertical);
  // As for TEXT, the alignment point places a text that is not left on its baseline.
  text.HasAlignment = text.Horizontal != 0 || text.Vertical != 0;
  // A style left unnamed holds the number 0: the standard style.
  if (Style < e.Values.size() && e.Values[Style].Value.IsText()) text.Style = e.Values[Style].Value.TextView();
  text.String = ShownCharacters(ReadText(e, definition ? Tag : String, spelled), spelled);
  return text;
}

// Past this many attributes before it, an attribute is taken to follow no
// multiple insertion: the walk back to its INSERT stays short.
constexpr size_t kMostAttributesBefore = 1024;

// The INSERT an ATTRIB follows where it is a multiple insertion, whose
// every cell shows the attribute; nullptr for any other.
const DxfEntity* MultipleInsertionOf(const EntityPlace& place) {
  if (place.Entity().KindId != EntityKind::Attrib) return nullptr;
  size_t at = place.Index;
  while (at > 0 && place.Index - at < kMostAttributesBefore && place.List[at - 1].KindId == EntityKind::Attrib) --at;
  if (at == 0 || place.List[at - 1].KindId != EntityKind::Insert) return nullptr;
  const DxfEntity& insert = place.List[at - 1];
  using namespace InsertPositions;
  return Number(insert, Columns) > 1 || Number(insert, Rows) > 1 ? &insert : nullptr;
}

Box AttributeBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  std::string spelled;
  const std::optional<SingleLineText> text = AttributeLine(drawing, place, spelled);
  if (!text) return {};
  const Box box = SingleLineTextBox(drawing, *text);
  const DxfEntity* insert = MultipleInsertionOf(place);
  return insert ? EveryCellBox(*insert, box) : box;
}

void DrawAttributeEntity(const DrawContext& context, const EntityPlace& place) {
  std::string spelled;
  const std::optional<SingleLineText> text = AttributeLine(context.Drawing, place, spelled);
  if (!text) return;
  const DxfEntity* insert = MultipleInsertionOf(place);
  if (!insert) return DrawSingleLineText(context, *text);
  const Box firstCell = context.Map.Apply(SingleLineTextBox(context.Drawing, *text));
  ForEachCellInView(*insert, context.Map, firstCell, context.Visible, context.Blocks, [&](Point offset) {
    const Mapping cell = context.Map.After(Mapping::Translation(offset.X, offset.Y));
    DrawContext inCell = {context.Surface, context.Drawing, cell,           context.Color,  context.Block,
                          context.Blocks,  context.Visible, context.UnitsPerPixel, context.Colors, context.Background};
    DrawSingleLineText(inCell, *text);
    // Each copy counts against what the redraw may draw, as a block's does.
    return context.Blocks.PaintBlock(-1, cell);
  });
}

size_t AttributeTextBytes(const PreparedDrawing&, const DxfEntity& e) {
  return StringBytes(e, AttributePositions::String);
}

void AttributeShownTexts(const PreparedDrawing& drawing, const EntityPlace& place, std::vector<ShownText>& texts) {
  std::string spelled;
  const std::optional<SingleLineText> text = AttributeLine(drawing, place, spelled);
  if (text && !text->String.empty())
    texts.push_back({std::string(text->String), text->Insertion, text->Height, SingleLineTextBox(drawing, *text)});
}

void AttributeFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  using namespace AttributePositions;
  const DxfEntity& e = place.Entity();
  std::string spelled;
  facts.push_back({"Tag", FactKind::Text, 0, 0, std::string(ReadText(e, Tag, spelled))});
  facts.push_back({"Value", FactKind::Text, 0, 0, std::string(ReadText(e, String, spelled))});
  facts.push_back({"Insertion point", FactKind::Point, Number(e, X), Number(e, Y)});
  facts.push_back({"Height", FactKind::Length, Number(e, Height)});
}

constexpr KindRendering kAttributeRendering = {.Bounds = AttributeBox,
                                               .Draw = DrawAttributeEntity,
                                               .TextBytes = AttributeTextBytes,
                                               .ShownTexts = AttributeShownTexts,
                                               .GeometryFacts = AttributeFacts};

}  // namespace

extern constinit const KindRendering kAttribRendering = kAttributeRendering;
extern constinit const KindRendering kAttDefRendering = kAttributeRendering;

}  // namespace DXF
