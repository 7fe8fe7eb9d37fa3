#pragma once

// How each kind of entity is drawn: one table, indexed by EntityKind, of
// each kind's entry (KindRendering): its box, its draw, its reach and the
// other facts of its drawing, all in its file under render/kinds/, which
// defines the entry as k<Kind>Rendering. A kind that is drawn is its file
// and one entry of the table in entity_rendering.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/aci_palette.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

class PreparedDrawing;
class PatternRun;
struct PreparedText;

// An entity in its list (the drawing's or a block's): a POLYLINE reads the
// VERTEX records that follow it.
struct EntityPlace {
  const std::vector<DxfEntity>& List;
  size_t Index;
  const DxfEntity& Entity() const { return List[Index]; }
};

// Draws a block inside the entity being drawn, one level deeper, within what
// the redraw may still draw.
class BlockPainter {
 public:
  virtual ~BlockPainter() = default;
  // Block k (nothing for -1) placed by `mapping`: its base point goes where
  // `mapping` takes the origin. Each call counts against what the redraw may
  // draw, even for a block that is out of view; false once the redraw may
  // draw no more, so that the caller stops asking.
  virtual bool PaintBlock(int k, const Mapping& mapping) = 0;
  // The box of block k as PaintBlock places it (relative to its base point),
  // in the block's coordinates; empty for -1.
  virtual Box PlacedBlockBox(int k) const = 0;
};

// What a draw function draws with: the drawing it belongs to, the mapping of the entity's list into the
// drawing, its colour, the block it names (-1 for none) and the painter of
// blocks; the part of the drawing the surface shows and how many drawing
// units a pixel spans (0 when the scale gives none), both in drawing
// coordinates, for curves flattened to a pixel and lines cut to the view.
// The pen's width and style are set already. `Background` is the colour the
// drawing is shown on, which a wipeout fills with.
struct DrawContext {
  DrawingSurface& Surface;
  const PreparedDrawing& Drawing;
  const Mapping& Map;
  Rgb Color;
  int Block;
  BlockPainter& Blocks;
  const Box& Visible;
  double UnitsPerPixel;
  // The redraw's colours, which colours named inside an entity (an MTEXT's \C) follow.
  const ColorChoice& Colors;
  Rgb Background;  // what a wipeout covers with
  // Where the surface dashes the entity by its linetype, the run of the
  // pattern, which a polyline starts anew at its vertices; nullptr otherwise.
  PatternRun* Pattern = nullptr;
};

// The block an entity names, as its box takes it: the block's index (-1 for
// none) and the box, in the block's own coordinates, of what of the block
// counts: all it holds for the box it may draw in, what the layers counted
// show for a fit.
struct BoxedBlock {
  int Index = -1;
  Box Contents;
};

// The box of an entity in the coordinates of its list, empty when it draws
// nothing, its block boxed by `block`.
using BoxFunction = Box (*)(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
// Draws the entity. A step that fails (a value missing or not a number) is
// skipped and the next one runs.
using DrawFunction = void (*)(const DrawContext& context, const EntityPlace& place);

// Whether an entity's box says where it is drawn.
enum class Reach {
  Bounded,    // drawn only where its box meets the view
  Unbounded,  // an infinite line: no box, so not in the extents, and drawn whenever the view is
};

// What a measurement snaps to.
enum class SnapKind : uint8_t { End, Mid, Centre };

struct SnapPoint {
  Point At;
  SnapKind Kind = SnapKind::End;
};

// Appends the snap points of an entity, in its object coordinates (those of
// its list where it has none); none where its values are not numbers.
using SnapFunction = void (*)(const DxfEntity& entity, std::vector<SnapPoint>& points);
// Calls `copy` with the mapping of each copy of the block an entity draws,
// `placed` being the entity's own mapping into the drawing, until it
// returns false: the copies whose snap points count.
using BlockCopiesFunction = void (*)(const DxfEntity& entity, const Mapping& placed,
                                     const std::function<bool(const Mapping& copy)>& copy);
// The bytes of the line of text an entity may draw (PreparedDrawing::TextLineBytes).
using TextBytesFunction = size_t (*)(const PreparedDrawing& drawing, const DxfEntity& entity);
// The text of an entity laid out once per load (laid_out_texts.h).
using LayOutFunction = PreparedText (*)(const PreparedDrawing& drawing, const DxfEntity& entity);

// Whether an entity draws at a size of the view's whatever its box (a
// POINT's figure by $PDSIZE), so that it is never shown as a speck.
using SizedByTheViewFunction = bool (*)(const PreparedDrawing& drawing, const DxfEntity& entity);
// A text an entity shows, as a search reads it: the characters shown
// (UTF-8, without format codes; lines apart by '\n'), its insertion point,
// its height and the box it is drawn in, all in its object coordinates
// (those of its list where it has none).
struct ShownText {
  std::string Text;
  Point At;
  double Height = 0;
  Box Bounds;
};
// One fact of an entity's geometry, as the Properties of a pick show it:
// a point, a length, an area or an angle in its object coordinates (those
// of its list where it has none), mapped to where it is drawn when shown;
// or a count or text, shown as it is.
enum class FactKind : uint8_t { Point, Length, Area, Angle, Count, Text };
struct GeometryFact {
  GeometryFact(std::string name, FactKind kind, double x, double y = 0, std::string text = {})
      : Name(std::move(name)), Kind(kind), X(x), Y(y), Text(std::move(text)) {}

  std::string Name;  // "Centre", "Radius", "Vertex 3", ...
  FactKind Kind;
  double X, Y;  // a point's; a length's, area's, angle's (degrees) or count's value in X
  std::string Text;
};
// Appends the facts of an entity's geometry, in its place.
using GeometryFactsFunction = void (*)(const PreparedDrawing& drawing, const EntityPlace& place,
                                       std::vector<GeometryFact>& facts);

// Appends the texts an entity shows, in its place; none where it shows none.
using ShownTextsFunction = void (*)(const PreparedDrawing& drawing, const EntityPlace& place,
                                    std::vector<ShownText>& texts);

// The closed outline of an entity that bounds an area (a closed polyline, a
// circle), its curves flattened within `tolerance`, in the coordinates of its
// list and without the closing point; false, and `outline` as it was, for an
// entity that bounds none.
using OutlineFunction = bool (*)(const DxfEntity& entity, double tolerance, std::vector<Point>& outline);

// A kind's entry; nullptr for what a kind has none of. A kind without a
// draw function draws nothing by itself (a VERTEX, an unfilled record).
struct KindRendering {
  BoxFunction Bounds = nullptr;
  DrawFunction Draw = nullptr;
  Reach Extent = Reach::Bounded;
  // Whether an entity of a thin pen (LineWidth 1 at most) draws nothing
  // beyond its box but what the pen's rounding and smoothing reach: a line
  // or a curve.
  bool ThinWithinBox = false;
  // Whether its lines and curves are dashed by its linetype's pattern under
  // CAD colours (texts, fills and blocks are not).
  bool DashedByLinetype = false;
  // The bytes of the line of text it may draw, which a text too small to
  // read draws as a line of a pixel a character; nullptr for none.
  TextBytesFunction TextBytes = nullptr;
  // Whether those bytes are the drawing's rather than the entity's own (an
  // image writes the longest file name of the drawing's images): its facts
  // then hold EntityFacts::kManyTextBytes, and a redraw asks the drawing.
  bool TextBytesOfTheDrawing = false;
  // The layout of its text, made once per load; nullptr for a kind drawn without one.
  LayOutFunction LayOut = nullptr;
  SnapFunction Snaps = nullptr;
  // Where the snap points of the block it draws count, and how many copies of it.
  BlockCopiesFunction SnappedBlockCopies = nullptr;
  SizedByTheViewFunction SizedByTheView = nullptr;
  ShownTextsFunction ShownTexts = nullptr;
  GeometryFactsFunction GeometryFacts = nullptr;
  // Whether what its block draws is the entity's own picture (a dimension's
  // lines and text, a table's cells), not a block inserted by name: what is
  // found there is found as the entity.
  bool BlockIsItsPicture = false;
  // What clips a viewport that names the entity as its boundary.
  OutlineFunction Outline = nullptr;
};

// Each kind's entry by KindIndex (entity_rendering.cpp).
extern const std::array<const KindRendering*, kEntityKindCount> kKindRenderings;

// Inline, as the redraw asks for an entry several times per entity.
inline const KindRendering& RenderingOf(EntityKind kind) {
  const size_t k = KindIndex(kind);
  return *kKindRenderings[k < kKindRenderings.size() ? k : KindIndex(EntityKind::None)];
}

// The mapping that takes a block's points relative to its base point.
Mapping FromBlockBase(const DxfBlock& block);
// The box of block k taken relative to its base point, as an insertion
// places it; empty for -1.
Box BlockBoxFromBase(const PreparedDrawing& drawing, int k);
// The same of the box `block` gives.
Box BlockBoxFromBase(const PreparedDrawing& drawing, const BoxedBlock& block);

}  // namespace DXF
