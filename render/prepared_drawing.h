#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/aci_palette.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"
#include "render/laid_out_texts.h"

namespace DXF {

// How deep blocks may insert blocks; a block that inserts itself stops here.
inline constexpr int kDeepestNesting = 16;

// Where the colour an entity shows comes from: the colour worked out for it,
// the foreground of the background (colour number 7), the insertion that
// draws its block (BYBLOCK, under CAD colours), or the layer of that
// insertion (BYLAYER on layer "0" in a block).
enum class ColorSource : uint8_t { Own, Foreground, Insertion, InsertionLayer };

// How CAD colours draw an entity: its true colour, its number's or its
// layer's, and its linetype's dash style, its layer's or the insertion's.
class StrokeFont;
class StrokeFontLibrary;

struct CadLook {
  Rgb Color;  // for ColorSource::Own
  ColorSource Source = ColorSource::Own;
  bool StyleFromInsertion = false;  // linetype BYBLOCK
  DrawStyle Style = DrawStyle::Solid;
  // Its linetype's pattern: the index in the drawing's Linetypes (its own
  // or its layer's); -1 for none there, when Style draws it.
  int32_t Linetype = -1;
};

// What the renderer works out once per load about one entity.
struct EntityFacts {
  Box Bounds;      // in the coordinates of its list (drawing or block); empty when it draws nothing
  Rgb Color;       // its own colour, or its layer's
  int Block = -1;  // the block it draws (INSERT, DIMENSION); -1 otherwise or when there is none
  bool ColorNumber7 = false;  // its colour (or its layer's) is number 7, shown in the foreground colour
  CadLook Cad;
  int Layer = 0;   // its layer's index (PreparedDrawing::LayerIndex)
  // An entity of a block on layer "0" in the colour BYLAYER: drawn in the
  // colour of the layer of the insertion, which `Color` does not know.
  bool ColorOfInsertion = false;
  // Whether it lies in a plane of its own (ObjectSystemMapping gives one),
  // which few entities do: the others are drawn without reading their extrusion.
  bool OwnPlane = false;
  // The bytes of its line of text (PreparedDrawing::TextLineBytes), read
  // without the text; kManyTextBytes for as many or more, and for an image,
  // whose are the drawing's.
  static constexpr uint16_t kManyTextBytes = 0xFFFF;
  uint16_t TextBytes = 0;
  // An attribute's: the layer of the INSERT it belongs to, which hides it
  // too; -1 for every other entity.
  int InsertionLayer = -1;
};

// The top-level entities by where their boxes lie: a grid of cells over
// the drawing, each listing the entities whose boxes meet it, so that a
// redraw of a small part of a large drawing looks at the entities there
// alone. Entities drawn wherever their boxes lie (those of unbounded reach,
// boxes that are not finite) are looked at by every redraw.
class EntityGrid {
 public:
  EntityGrid() = default;
  // `unbounded[i]` is true for an entity drawn whatever its box; the grid is
  // worked out on up to `threads` threads.
  EntityGrid(const std::vector<EntityFacts>& facts, const std::vector<char>& unbounded, int threads = 1);
  // The entities whose boxes may meet `view`, in the order of the drawing,
  // into `candidates`; false, leaving it empty, where looking at every
  // entity DrawnAnywhere costs less.
  [[nodiscard]] bool Candidates(const Box& view, std::vector<uint32_t>& candidates) const;
  // Every entity drawn anywhere, in the order of the drawing: those with a
  // box, and those drawn whatever their box. What a view of most of the
  // drawing looks at, without the records that draw nothing (a polyline's
  // vertices, a sheet's entities).
  const std::vector<uint32_t>& DrawnAnywhere() const { return drawnAnywhere_; }

 private:
  // Cells of one size over the extent. An entity is kept in the level of
  // the finest cells of which its box spans no more than two a side, so
  // that a large one is not listed in many small cells.
  struct Level {
    int Columns = 0, Rows = 0;
    double CellWidth = 0, CellHeight = 0;
    std::vector<uint32_t> CellStarts;  // cell c holds CellEntities[CellStarts[c] .. CellStarts[c + 1])
    std::vector<uint32_t> CellEntities;
  };
  // The cells of `level` that a box spans; false for none (a box not finite).
  struct Span {
    int FirstColumn = 0, LastColumn = -1, FirstRow = 0, LastRow = -1;
    int64_t Cells() const { return int64_t(LastColumn - FirstColumn + 1) * (LastRow - FirstRow + 1); }
  };
  bool SpanOf(const Box& box, const Level& level, Span& span) const;

  size_t entityCount_ = 0;
  Box extent_;
  std::vector<Level> levels_;  // the finest first
  std::vector<uint32_t> everywhere_;
  std::vector<uint32_t> drawnAnywhere_;
};

// How the entities of one layer are shown.
enum class LayerShown : uint8_t {
  Hidden,        // nowhere
  Shown,         // everywhere
  InBlocksOnly,  // not at the top level, but where a shown insertion draws them
};
// How each layer is shown, by layer index (PreparedDrawing::LayerIndex).
using ShownLayers = std::vector<LayerShown>;

// The advance of `text` in `face` in text units (see TextFrame), by the
// fonts that draw it; empty for the estimate of surfaces without fonts.
using TextMeasure = std::function<double(std::string_view text, const TextFace& face)>;

// The width of `text` (UTF-8) as the surface's own face prints it, in
// heights of its cell: the width of a plain text, drawn by Print.
using PrintedWidth = std::function<double(std::string_view text)>;

// How the texts of a drawing are measured, and which fonts draw them.
// Without a PrintedWidth, a plain text is reckoned a height a character.
struct TextSettings {
  bool DrawingFonts = false;  // "Drawing's fonts": each text in the font of its style
  TextMeasure Measure;
  PrintedWidth PrintWidth = {};
  // The single-stroke fonts that draw SHX styles under the drawing's fonts;
  // null for the installed ones.
  std::shared_ptr<const StrokeFontLibrary> StrokeFonts = {};
};

// A loaded drawing as the renderer reads it: the model and its layer table,
// which it owns, with what is worked out once per load so that a redraw costs
// what is visible: the facts of every entity, a box per block, the blocks by
// name and the layers' colours by name. Neither copied nor moved, as what it
// works out refers into the model. Memory that runs out while it is worked
// out, on any of its threads, throws std::bad_alloc from the constructor.
class PreparedDrawing {
 public:
  PreparedDrawing(DxfDrawing drawing, std::vector<DxfLayer> layers, TextSettings text = {});
  // The same, worked out on `threads` threads from 1 up whatever the size
  // of the drawing (for tests, and the fuzzer: parts of a small drawing).
  PreparedDrawing(DxfDrawing drawing, std::vector<DxfLayer> layers, TextSettings text, int threads);
  PreparedDrawing(const PreparedDrawing&) = delete;
  PreparedDrawing& operator=(const PreparedDrawing&) = delete;

  const DxfDrawing& Model() const { return drawing_; }
  const std::vector<DxfLayer>& Layers() const { return layers_; }

  // Index of the first block named `name`, -1 when no block has that name.
  int FindBlock(std::string_view name) const;
  // The block an entity draws (an INSERT's, a DIMENSION's); -1 when its kind
  // names none or no block has the name.
  int BlockNamedBy(const DxfEntity& entity) const;
  // The colour number of a layer, as LayerColor gives it.
  int16_t LayerColorNumber(std::string_view layer) const;

  // Every layer has an index: those of the layer table first, in its order,
  // then the names that entities give without a table entry, in the order met.
  size_t LayerCount() const { return layerNames_.size(); }
  std::string_view LayerName(size_t index) const { return layerNames_[index]; }
  // The index of the layer `name`; -1 when no table entry and no entity names it.
  int LayerIndex(std::string_view name) const;
  // The index of layer "0", whose entities in a block take the insertion's layer.
  int LayerZero() const { return layerZero_; }
  // The colour of layer `index`, as an entity in the colour BYLAYER is drawn.
  Rgb LayerRgb(int index) const { return layerRgbs_[size_t(index)]; }
  // What an entity of layer `index` in the colour BYLAYER is drawn in under CAD colours.
  const CadLook& LayerCadLook(int index) const { return layerCadLooks_[size_t(index)]; }
  // The lineweight of layer `index` in hundredths of a millimetre, the
  // drawing's default ($LWDEFAULT) where it gives none.
  int16_t LayerLineweight(int index) const;
  // The layers as the drawing leaves them: all but those off or frozen.
  const ShownLayers& OwnLayerStates() const { return ownStates_; }
  // Every layer shown.
  ShownLayers AllLayers() const { return ShownLayers(LayerCount(), LayerShown::Shown); }
  // The top-level entities of the layer `name` alone (of none when no layer
  // has that name), and whole what they insert, but for layers off or frozen.
  ShownLayers OnlyLayer(std::string_view name) const;
  // False for a block that draws nothing where it is inserted: a layout sheet's.
  bool InModelSpace(size_t k) const { return !paperBlocks_[k]; }
  // The colour an entity is drawn in: its own, or its layer's for 0 and 256 (BYLAYER).
  Rgb ColorOf(const DxfEntity& entity) const;
  // Whether that colour is colour number 7's.
  bool HasColorNumber7(const DxfEntity& entity) const;
  // How CAD colours draw an entity.
  CadLook CadLookOf(const DxfEntity& entity) const;

  const TextSettings& Text() const { return text_; }
  // Chooses the drawing's fonts or the default face; the boxes of texts,
  // which their fonts measure, are worked out again. Changes what every
  // reader of this drawing sees: PreparedWithText leaves a shared one be.
  // Memory that runs out throws std::bad_alloc and leaves a drawing that is
  // only to be let go.
  void SetDrawingFonts(bool on);
  // The index of the text style `name` (as texts name it) in Model().Styles; -1 for none.
  int StyleIndex(std::string_view name) const;
  // The face of style k under the drawing's fonts; there only once they
  // are chosen (Text().DrawingFonts), when fontconfig is asked for them.
  const TextFace& StyleFontFace(size_t k) const { return styleFaces_[k]; }
  // The single-stroke font that draws texts of style k (k -1: of a style the
  // table lacks, whose font is txt) under the drawing's fonts; nullptr where
  // the face draws them, or the option is off.
  const StrokeFont* StyleStrokeFont(int k) const;

  const EntityFacts& Facts(size_t i) const { return entityFacts_[i]; }  // of top-level entity i
  const EntityFacts& BlockFacts(size_t k, size_t j) const { return blockFacts_[k][j]; }  // of entity j of block k
  // The box of block k in its own coordinates, of all it holds: where it may draw.
  const Box& BlockBox(size_t k) const { return blockBoxes_[k]; }
  // Whether block k, or a block it inserts, draws what its box does not
  // hold: an entity drawn whatever its box (a construction line), or copies
  // of a block that inserts itself.
  bool ReachesEverywhere(size_t k) const { return unboundedBlocks_[k]; }
  // Whether an entity is drawn beyond its box: one of a kind of unbounded
  // reach, or one drawing a block that reaches everywhere.
  bool ReachesEverywhere(const DxfEntity& entity, const EntityFacts& facts) const;
  // The same for top-level entity i, known without its record.
  bool EntityReachesEverywhere(size_t i) const { return entityReachesEverywhere_[i] != 0; }
  // The top-level entities by place.
  const EntityGrid& Grid() const { return grid_; }
  // Where a sort table orders model space, each top-level entity's place in
  // the order they are drawn, and Grid().DrawnAnywhere() in that order;
  // both empty where the file's order is drawn.
  const std::vector<uint32_t>& ModelDrawRanks() const { return modelDrawRanks_; }
  const std::vector<uint32_t>& DrawnAnywhereInDrawOrder() const { return drawnAnywhereInOrder_; }
  // The indices of block k's entities in the order they are drawn; empty
  // where that is the file's.
  const std::vector<uint32_t>& BlockDrawOrder(size_t k) const { return blockDrawOrders_[k]; }
  // The entities of the drawing and of its blocks.
  size_t EntityCount() const { return entityCount_; }
  // The bytes of the line of text an entity may draw: a text too small to
  // read is drawn as a line of a pixel a character at least, which may reach
  // that many pixels beyond its box. As its kind gives them
  // (KindRendering::TextBytes): a TEXT's, ATTRIB's or ATTDEF's string; for
  // an IMAGE, which writes its file's name in its frame where the file is not
  // shown, LongestImageName; 0 for others.
  size_t TextLineBytes(const DxfEntity& entity) const;
  // The bytes of the longest file name of the drawing's images.
  size_t LongestImageName() const { return longestImageName_; }
  // The most TextLineBytes gives for an entity of the drawing or its blocks.
  size_t LongestTextLine() const { return longestTextLine_; }
  // The box of what block k shows where a shown insertion draws it, in its
  // own coordinates: as BlockBox, but for the entities on layers off or
  // frozen (an entity on layer "0" is on the insertion's layer, and counts).
  const Box& FitBlockBox(size_t k) const { return fitBlockBoxes_[k]; }
  // The box of the whole drawing as the fit shows it, empty when nothing
  // gives a point: what the layers shown draw (OwnLayerStates), inserted
  // blocks by their fit boxes.
  const Box& Extents() const { return extents_; }
  // The same of what the layers `shown` draw, as a redraw with them shows
  // the drawing; worked out anew for any choice but OwnLayerStates.
  [[nodiscard]] Box ExtentsShowing(const ShownLayers& shown) const;
  // The texts laid out (MTEXT, MULTILEADER), top-level and in blocks.
  const LaidOutTexts& Texts() const { return texts_; }

  // The outline that clips a viewport of a sheet to its boundary entity
  // (ViewportBoundaryOutline), worked out once with the drawing; nullptr
  // where its frame clips it.
  const std::vector<SurfacePoint>* ViewportClip(const DxfEntity& viewport) const;

 private:
  void ComputeFacts();
  // Each viewport's clipping outline; a boundary that cannot clip is a line
  // of the load report.
  void OutlineViewportBoundaries();
  // The draw orders of the lists sort tables order (the first table of a list counts).
  void ComputeDrawOrders();
  // The faces and stroke fonts of the styles, once the drawing's fonts are chosen.
  void ChooseDrawingFonts();
  std::vector<size_t> ComputeBlockBoxes();
  void ComputeFitBoxes(int threads);
  // The fit box of every block, and the box of the top-level entities, of
  // what the layers `counted` show.
  std::vector<Box> FitBlockBoxes(const ShownLayers& counted) const;
  Box FitExtents(const ShownLayers& counted, const std::vector<Box>& blockFit, int threads) const;
  // The box of entities [from, to) of a list.
  Box FitBoxOfList(const std::vector<DxfEntity>& list, const std::vector<EntityFacts>& facts, bool inBlock,
                   size_t from, size_t to, const ShownLayers& counted, const std::vector<Box>& blockFit) const;
  void ComputeBlockFacts(size_t k);
  void IndexLayers();
  int PrepareThreads() const;
  // The layer named last and its index: entities come in runs on one layer,
  // so a list's names are compared with the one before, not looked up anew.
  struct LastLayer {
    std::string_view Name;
    int Index = -1;
    bool Known = false;
  };
  int LayerIndex(std::string_view name, LastLayer& last) const;
  EntityFacts ListEntityFacts(const std::vector<DxfEntity>& list, size_t i, bool inBlock) const;
  EntityFacts ListEntityFacts(const std::vector<DxfEntity>& list, size_t i, bool inBlock, LastLayer& last) const;

  DxfDrawing drawing_;
  std::vector<DxfLayer> layers_;
  std::unordered_map<std::string_view, int> blockByName_;
  // What entities of a layer take from it, by layer name.
  struct LayerLook {
    int16_t ColorNumber = 0;
    int32_t TrueColor = -1;
    DrawStyle Style = DrawStyle::Solid;  // as CAD programs draw its linetype
    int32_t Linetype = -1;               // its pattern (CadLook::Linetype)
    int16_t Lineweight = kLineweightDefault;
  };
  const LayerLook& LayerLookOf(std::string_view layer) const;
  // ColorOf, HasColorNumber7 and CadLookOf of an entity on `layer`.
  static Rgb ColorOn(const DxfEntity& entity, const LayerLook& layer);
  static bool HasColorNumber7On(const DxfEntity& entity, const LayerLook& layer);
  CadLook CadLookOn(const DxfEntity& entity, const LayerLook& layer) const;
  // The index in Model().Linetypes of the linetype whose name has `key`; -1 for none.
  int32_t LinetypeIndex(uint32_t key) const;

  std::unordered_map<std::string_view, LayerLook> layerLooks_;
  std::unordered_map<uint32_t, int32_t> linetypeIndices_;  // by the key of the name
  std::vector<const LayerLook*> layerLooksByIndex_;  // by layer index; into layerLooks_ or a layer of none
  TextSettings text_;
  int threads_ = 0;  // the threads it is worked out on; 0 for as many as a redraw takes
  std::unordered_map<std::string_view, int> styleIndices_;
  std::unordered_map<const DxfEntity*, std::vector<SurfacePoint>> viewportClips_;
  std::vector<TextFace> styleFaces_;
  std::vector<const StrokeFont*> styleStrokeFonts_;  // as styleFaces_, and then the default's last
  std::unordered_map<std::string_view, int> layerIndices_;
  std::vector<std::string_view> layerNames_;
  std::vector<Rgb> layerRgbs_;
  std::vector<CadLook> layerCadLooks_;
  ShownLayers ownStates_;
  int layerZero_ = 0;
  std::vector<char> paperBlocks_;
  std::vector<Box> blockBoxes_;
  std::vector<Box> fitBlockBoxes_;
  std::vector<size_t> blockOrder_;  // each block after the blocks it inserts
  std::vector<char> unboundedBlocks_;
  std::vector<std::vector<EntityFacts>> blockFacts_;
  std::vector<EntityFacts> entityFacts_;
  std::vector<char> entityReachesEverywhere_;
  EntityGrid grid_;
  std::vector<uint32_t> modelDrawRanks_;
  std::vector<uint32_t> drawnAnywhereInOrder_;
  std::vector<std::vector<uint32_t>> blockDrawOrders_;
  size_t entityCount_ = 0;
  size_t longestTextLine_ = 0;
  size_t longestImageName_ = 0;
  Box extents_;
  LaidOutTexts texts_;
};

// The model and the layer table of `drawing`, copied, prepared anew with
// `text` (the colours start as the viewer's own). Only reads `drawing`, so
// that other threads may go on reading it meanwhile. Throws std::bad_alloc
// as the constructor does.
std::unique_ptr<PreparedDrawing> PreparedWithText(const PreparedDrawing& drawing, TextSettings text);

// The map from an entity's object coordinate system into its list's plan,
// for a kind in object coordinates whose extrusion is not (0, 0, 1) (nor
// the zero vector, nor any positive multiple of it): the images of the
// object axes, by DXF's arbitrary axis rule, offset by the elevation along
// the extrusion where the kind reads one. Nothing for every other entity.
std::optional<Mapping> ObjectSystemMapping(const DxfEntity& entity);

// Reads position k of an entity as a number into `target`; false, leaving
// `target` as it was, when the entity has no such position or its value is
// not a number. This is how drawing skips a failing step.
inline bool ReadNumber(const DxfEntity& entity, size_t k, double& target) {
  return k < entity.Values.size() && entity.Values[k].Value.ReadNumber(target);
}

// Position k of an entity as a number, 0 where ReadNumber gives none: the
// reading of boxes, which count an unreadable coordinate as 0.
inline double Number(const DxfEntity& entity, size_t k) {
  double value = 0;
  ReadNumber(entity, k, value);
  return value;
}

// Positions x and y of an entity as a point, each 0 where Number gives none.
inline Point PointAt(const DxfEntity& entity, size_t x, size_t y) { return {Number(entity, x), Number(entity, y)}; }

// Position k of an entity read as a set of flag bits (group 70 and the
// like), its whole part in two's complement; 0 when it is not a number or
// lies beyond 64 bits, where a conversion would be undefined.
inline uint32_t ReadFlags(const DxfEntity& entity, size_t k) {
  double number = 0;
  if (!ReadNumber(entity, k, number) || !(std::fabs(number) < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(number));
}

// Position k of an entity read as text: a view of a text value; a number (a
// position left at its default 0) is spelled out into `spelled`.
inline std::string_view ReadText(const DxfEntity& entity, size_t k, std::string& spelled) {
  if (k >= entity.Values.size()) return {};
  const Value& value = entity.Values[k].Value;
  if (value.IsText()) return value.TextView();
  spelled = value.AsText();
  return spelled;
}

}  // namespace DXF
