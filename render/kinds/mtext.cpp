// MTEXT: its text read and laid out once per load (laid_out_texts.h) and
// drawn by the lines in view (mtext_drawing.cpp).

#include <cmath>
#include <span>
#include <string>

#include "render/entity_rendering.h"
#include "render/laid_out_texts.h"
#include "render/mtext_layout.h"
#include "render/prepared_drawing.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// The height of an MTEXT that gives none, nor its style: the CAD default.
constexpr double kDefaultHeight = 2.5;

Point UnitDirection(const DxfEntity& e) {
  using namespace MTextPositions;
  double dx = 0, dy = 0, rotation = 0;
  ReadNumber(e, DirectionX, dx);
  ReadNumber(e, DirectionY, dy);
  const double length = std::hypot(dx, dy);
  if (length > 0 && std::isfinite(length)) return {dx / length, dy / length};
  ReadNumber(e, Rotation, rotation);
  const double turn = std::isfinite(rotation) ? DegreesToRadians(std::fmod(rotation, 360.0)) : 0;
  return {std::cos(turn), std::sin(turn)};
}

// The placement of an MTEXT, whose style name is read into `styleName`.
MTextPlacement PlacementOf(const PreparedDrawing& drawing, const DxfEntity& e, std::string_view& styleName,
                           std::string& spelled) {
  using namespace MTextPositions;
  MTextPlacement placement;
  ReadNumber(e, X, placement.Insertion.X);
  ReadNumber(e, Y, placement.Insertion.Y);
  placement.Direction = UnitDirection(e);
  styleName = ReadText(e, Style, spelled);
  const TextStyleTerms style = StyleTermsOf(drawing, styleName);
  double height = 0;
  ReadNumber(e, Height, height);
  height = std::fabs(height);
  if (!(height > 0)) height = style.FixedHeight > 0 ? style.FixedHeight : kDefaultHeight;
  placement.Height = height;
  MTextTerms& terms = placement.Terms;
  terms.Height = height;
  ReadNumber(e, ReferenceWidth, terms.ReferenceWidth);
  if (!(terms.ReferenceWidth > 0 && std::isfinite(terms.ReferenceWidth))) terms.ReferenceWidth = 0;
  double attachment = 1, spacing = 1;
  ReadNumber(e, Attachment, attachment);
  terms.Attachment = attachment >= 1 && attachment <= 9 ? int(attachment) : 1;
  ReadNumber(e, LineSpacing, spacing);
  terms.LineSpacing = spacing >= 0.25 && spacing <= 4 ? spacing : 1;
  placement.Sound = std::isfinite(placement.Insertion.X) && std::isfinite(placement.Insertion.Y) &&
                    std::isfinite(height) && height < 1e300;
  return placement;
}

// Writers cut a long text into chunks of this many bytes.
constexpr size_t kChunkSize = 250;

// The text of an MTEXT: its chunks (3) in order, then its last one (1); a
// view of the last one alone when there are no others. The reader takes the
// spaces off both ends of every value: a chunk shorter than writers make
// them lost some, and gets one back at its end, so that the words on either
// side of it stay apart.
std::string_view MTextString(const DxfEntity& e, std::string& joined) {
  const std::span<const DxfGroup> chunks = RepeatedGroupsOf(e);
  if (chunks.empty()) return ReadText(e, MTextPositions::String, joined);
  std::string last;
  const std::string_view end = ReadText(e, MTextPositions::String, last);
  size_t size = end.size();
  for (const DxfGroup& chunk : chunks) size += chunk.Value.TextView().size() + 1;
  joined.clear();
  joined.reserve(size);
  for (const DxfGroup& chunk : chunks) {
    joined.append(chunk.Value.TextView());
    if (chunk.Value.TextView().size() < kChunkSize) joined += ' ';
  }
  joined.append(end);
  return joined;
}

// Its text laid out.
PreparedText PrepareMText(const PreparedDrawing& drawing, const DxfEntity& mtext) {
  PreparedText prepared;
  std::string spelled, joined;
  std::string_view style;
  const MTextPlacement placement = PlacementOf(drawing, mtext, style, spelled);
  if (!placement.Sound) return prepared;
  const std::string_view text = MTextString(mtext, joined);
  if (!text.empty()) prepared.Text = LayOutPlacedMText(drawing, placement, text, style);
  return prepared;
}

void DrawMTextEntity(const DrawContext& context, const EntityPlace& place) {
  PreparedText made;
  DrawLaidOutMText(context, PreparedTextOf(context.Drawing, place.Entity(), made).Text);
}

Box MTextBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  PreparedText made;
  return PlacedExtent(PreparedTextOf(drawing, place.Entity(), made).Text);
}

void MTextShownTexts(const PreparedDrawing& drawing, const EntityPlace& place, std::vector<ShownText>& texts) {
  PreparedText made;
  AppendShownText(PreparedTextOf(drawing, place.Entity(), made).Text, texts);
}

// Its text shown and as written, with its format codes.
void MTextFacts(const PreparedDrawing& drawing, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  const DxfEntity& e = place.Entity();
  facts.push_back({"Insertion point", FactKind::Point, Number(e, MTextPositions::X), Number(e, MTextPositions::Y)});
  facts.push_back({"Height", FactKind::Length, Number(e, MTextPositions::Height)});
  PreparedText made;
  facts.push_back({"Text", FactKind::Text, 0, 0, ShownCharactersOf(PreparedTextOf(drawing, e, made).Text)});
  std::string joined;
  facts.push_back({"As written", FactKind::Text, 0, 0, std::string(MTextString(e, joined))});
}

}  // namespace

extern constinit const KindRendering kMTextRendering = {.Bounds = MTextBox,
                                                        .Draw = DrawMTextEntity,
                                                        .LayOut = PrepareMText,
                                                        .ShownTexts = MTextShownTexts,
                                                        .GeometryFacts = MTextFacts};

}  // namespace DXF
