// MTEXT: its text read and laid out once per load (laid_out_texts.h) and
// drawn by the lines in view (mtext_drawing.cpp).

#include <array>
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

// The extrusion as a unit vector; (0, 0, 1) when it is none.
std::array<double, 3> UnitExtrusion(const DxfEntity& e) {
  using namespace MTextPositions;
  const double nx = FixedNumber(e, ExtrusionX).value_or(0), ny = FixedNumber(e, ExtrusionY).value_or(0);
  const double nz = FixedNumber(e, ExtrusionZ).value_or(1);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!std::isfinite(length) || !(length > 0)) return {0, 0, 1};
  return {nx / length, ny / length, nz / length};
}

// The direction of its lines in plan: 11 and 21 (a world vector), else the
// rotation (50) from the x axis of its plane by the arbitrary axis rule.
Point UnitDirection(const DxfEntity& e, const std::array<double, 3>& n) {
  using namespace MTextPositions;
  double dx = 0, dy = 0, rotation = 0;
  ReadNumber(e, DirectionX, dx);
  ReadNumber(e, DirectionY, dy);
  const double length = std::hypot(dx, dy);
  if (length > 0 && std::isfinite(length)) return {dx / length, dy / length};
  ReadNumber(e, Rotation, rotation);
  const double turn = std::isfinite(rotation) ? DegreesToRadians(std::fmod(rotation, 360.0)) : 0;
  const bool nearZ = std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64;
  // The plane's x axis: world y × n near the z axis, else world z × n.
  std::array<double, 3> ax = nearZ ? std::array<double, 3>{n[2], 0, -n[0]} : std::array<double, 3>{-n[1], n[0], 0};
  const double axLength = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  for (double& c : ax) c /= axLength;
  const std::array<double, 3> ay = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2],
                                    n[0] * ax[1] - n[1] * ax[0]};
  const Point along{std::cos(turn) * ax[0] + std::sin(turn) * ay[0], std::cos(turn) * ax[1] + std::sin(turn) * ay[1]};
  const double alongLength = std::hypot(along.X, along.Y);
  if (!(alongLength > 1e-9)) return {1, 0};
  return {along.X / alongLength, along.Y / alongLength};
}

// The placement of an MTEXT, whose style name is read into `styleName`.
MTextPlacement PlacementOf(const PreparedDrawing& drawing, const DxfEntity& e, std::string_view& styleName,
                           std::string& spelled) {
  using namespace MTextPositions;
  MTextPlacement placement;
  ReadNumber(e, X, placement.Insertion.X);
  ReadNumber(e, Y, placement.Insertion.Y);
  const std::array<double, 3> extrusion = UnitExtrusion(e);
  placement.Direction = UnitDirection(e, extrusion);
  placement.Mirrored = extrusion[2] < 0;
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
// view of the last one alone when there are no others. The chunks keep
// their spaces; one shorter than writers make them, with no space at its
// end nor at the start of the next, was cut by hand at a word and gets a
// space after it, so that the words on either side stay apart.
std::string_view MTextString(const DxfEntity& e, std::string& joined) {
  const std::span<const DxfGroup> chunks = RepeatedGroupsOf(e);
  if (chunks.empty()) return ReadText(e, MTextPositions::String, joined);
  std::string last;
  const std::string_view end = ReadText(e, MTextPositions::String, last);
  size_t size = end.size();
  for (const DxfGroup& chunk : chunks) size += chunk.Value.TextView().size() + 1;
  joined.clear();
  joined.reserve(size);
  for (size_t k = 0; k < chunks.size(); ++k) {
    const std::string_view chunk = chunks[k].Value.TextView();
    const std::string_view next = k + 1 < chunks.size() ? chunks[k + 1].Value.TextView() : end;
    joined.append(chunk);
    if (chunk.size() < kChunkSize && !chunk.ends_with(' ') && !next.starts_with(' ')) joined += ' ';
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
