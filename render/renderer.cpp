#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "render/banded_drawing.h"
#include "render/dash_pattern.h"
#include "render/entity_rendering.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// Drawing units one pixel spans; 0 when the scale gives none.
double UnitsPerPixelOf(const DrawingSurface& surface) {
  const double pointsPerUnit = std::fabs(double(surface.ScaleX(1)));
  return pointsPerUnit > 0 ? surface.TwipsPerPixelY() / (20 * pointsPerUnit) : 0;
}

// Whether a unit spans as many pixels across as down, as every fitted or
// zoomed view has it: only then is a circle, which the surface draws round
// in pixels, held by its box, and a band can pass over what does not meet
// its rows.
bool SquarePixels(const DrawingSurface& surface) {
  const double across = std::fabs(double(surface.ScaleX(1))), down = std::fabs(double(surface.ScaleY(1)));
  return std::fabs(across - down) <= 1e-5 * std::fmax(across, down);
}

// The part of the view an entity needs: none when its box lies outside, a
// pixel when it is smaller than one.
enum class Visibility { Hidden, Speck, Whole };

Visibility VisibilityOf(const DxfEntity& entity, const Box& box, const Box& cull, double unitsPerPixel) {
  if (RenderingOf(entity.KindId).Extent == Reach::Unbounded) return Visibility::Whole;
  if (!box.Intersects(cull)) return Visibility::Hidden;
  if (box.MaxX - box.MinX < unitsPerPixel && box.MaxY - box.MinY < unitsPerPixel) return Visibility::Speck;
  return Visibility::Whole;
}

// `box` grown by `reach` on every side.
Box Widened(const Box& box, double reach) {
  if (box.Empty() || !(reach > 0)) return box;
  return {box.MinX - reach, box.MinY - reach, box.MaxX + reach, box.MaxY + reach};
}

// An entity that would cover less than a pixel is shown as that pixel, in its colour.
void DrawSpeck(DrawingSurface& surface, const Box& box, Rgb color) {
  surface.SetDrawWidth(1);
  surface.PSet(float((box.MinX + box.MaxX) / 2), float(-(box.MinY + box.MaxY) / 2), color);
}

// The width of a lineweight (hundredths of a millimetre) in surface pixels,
// which are 96 to the inch on screen and on a sheet alike.
double PixelsOfLineweight(int16_t weight) { return std::max(0, int(weight)) / 100.0 * 96 / 25.4; }

// How many pixels of an entity's size on screen cost as much as an entity.
constexpr double kPixelsPerEntity = 16;

// What drawing the entities of blocks costs one redraw's budget: an entity
// drawn kDrawnCost, one passed over (out of view, on a layer not shown) or a
// copy of a block out of view kPassedOverCost. A band of a redraw passes over
// what the others draw; were that charged as drawing, bands would spend the
// budget a single redraw never reaches, and draw the whole view again on one
// thread. Passing over costs half of drawing, so that blocks inserting
// themselves out of view still end soon.
constexpr int64_t kDrawnCost = 2, kPassedOverCost = 1;
// How much of blocks one redraw may draw: two million entities drawn.
constexpr int64_t kBlockBudget = 2'000'000 * kDrawnCost;

// What one redraw works out once: the view, the layers shown, the colours,
// and how much of blocks it may still draw (in the units of kDrawnCost). Blocks that insert one
// another several times over can ask for more copies than any screen shows
// (ten insertions of itself, sixteen deep, are 10^16); the redraw stops there
// rather than hang.
struct DrawPass {
  DrawPass(const DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown,
           const ColorChoice& colors, StopToken stop = nullptr)
      : Visible(VisibleBox(surface)), Cull(Visible), ThinCull(Visible), UnitsPerPixel(UnitsPerPixelOf(surface)),
        TextReach(double(drawing.LongestTextLine()) * UnitsPerPixel), Shown(shown), Colors(colors),
        Foreground(ForegroundColor(colors.Back)), BackgroundRgb(BackgroundColor(colors.Back)),
        Stop(stop) {}
  Box Visible;  // what draw functions are told the view is
  Box Cull;     // what an entity's box must meet to be drawn: the view, or a band of it
  Box ThinCull;  // the same for a curve of a thin pen, which draws no farther than its box
  double UnitsPerPixel;
  // How far beyond its box a line of text too small to read may be drawn
  // (LongestTextLine pixels): what meets Cull widened by it may be drawn.
  double TextReach;
  const ShownLayers& Shown;
  ColorChoice Colors;
  Rgb Foreground;     // colour number 7's
  Rgb BackgroundRgb;  // what the picture is cleared to
  // What linetype patterns are scaled by beyond $LTSCALE, an entity's own
  // scale and its insertion's: a viewport's scale under $PSLTSCALE, once
  // sheets are drawn through their viewports; 1 in model space.
  double SheetLinetypeScale = 1;
  StopToken Stop;
  // Where the model space is drawn when a viewport of a sheet shows it: its
  // mapping into the drawing coordinates of the surface, and back; none for
  // the model space drawn as itself.
  const Mapping* Place = nullptr;
  Mapping Unplace;
  int64_t BlockBudgetLeft = kBlockBudget;
  int64_t Steps = 0;  // what RedrawWork::Steps counts, on this pass
  // The budget bands share, which each takes a piece of at a time; none on one thread.
  std::atomic<int64_t>* SharedBudget = nullptr;
  static constexpr int64_t kBudgetPiece = 4096 * kDrawnCost;

  // Whether the redraw was asked to stop.
  bool Stopped() const { return Stop && Stop->load(std::memory_order_relaxed); }

  // Whether more entities of blocks may be drawn: not once the redraw is stopped.
  bool HasBudget() {
    if (Stopped()) return false;
    while (BlockBudgetLeft <= 0) {
      if (!SharedBudget) return false;
      const int64_t left = SharedBudget->fetch_sub(kBudgetPiece);
      if (left <= 0) return false;
      BlockBudgetLeft += std::min(left, kBudgetPiece);
    }
    return true;
  }

  // Whether the entities of `layer` are drawn, at the top level (depth 0) or in a block.
  bool Shows(int layer, int depth) const {
    if (layer < 0 || size_t(layer) >= Shown.size()) return false;
    const LayerShown shown = Shown[size_t(layer)];
    return shown == LayerShown::Shown || (depth > 0 && shown == LayerShown::InBlocksOnly);
  }
};

// What an insertion passes down to the entities of its block: the colour,
// the dash style, the linetype (an index in the drawing's Linetypes, -1 for
// none) and the lineweight (hundredths of a millimetre) it is drawn with,
// which BYBLOCK takes under CAD colours, and its layer, which the block's
// entities on layer "0" take.
struct Inheritance {
  Rgb Color;
  DrawStyle Style = DrawStyle::Solid;
  int Layer = 0;
  int32_t Linetype = -1;
  int16_t Lineweight = kDefaultLineweight;
};

// What an entity outside any block passes for BYBLOCK: the foreground,
// solid, in the default weight.
Inheritance TopLevel(const DrawPass& pass, const PreparedDrawing& drawing, int layer) {
  return {pass.Foreground, DrawStyle::Solid, layer, -1, drawing.Model().LineweightDefault};
}

// The lineweight an entity on `layer` is drawn with, `outer` being its insertion's.
int16_t LineweightOf(const PreparedDrawing& drawing, const DxfEntity& entity, int layer, const Inheritance& outer) {
  switch (const int16_t weight = SoundLineweight(entity.Lineweight)) {
    case kLineweightByLayer: return drawing.LayerLineweight(layer);
    case kLineweightByBlock: return outer.Lineweight;
    case kLineweightDefault: return drawing.Model().LineweightDefault;
    default: return weight;
  }
}

// The colour and dash style an entity on `layer` is drawn with, `outer`
// being what its insertion passes down.
Inheritance LookOf(const PreparedDrawing& drawing, const DxfEntity& entity, const EntityFacts& facts, int layer,
                   const DrawPass& pass, const Inheritance& outer) {
  const Rgb foreground = pass.Foreground;
  if (pass.Colors.Scheme == ColorScheme::Design) {
    const Rgb color = facts.ColorOfInsertion ? drawing.LayerRgb(layer) : facts.ColorNumber7 ? foreground : facts.Color;
    return {ViewerColorOn(color, pass.Colors.Back), entity.LineStyle, layer, -1,
            LineweightOf(drawing, entity, layer, outer)};
  }
  CadLook cad = facts.Cad;
  if (cad.Source == ColorSource::InsertionLayer) {
    const CadLook& ofLayer = drawing.LayerCadLook(layer);
    cad.Color = ofLayer.Color, cad.Source = ofLayer.Source;
  }
  Inheritance look{cad.Color, cad.StyleFromInsertion ? outer.Style : cad.Style, layer,
                   cad.StyleFromInsertion ? outer.Linetype : cad.Linetype, LineweightOf(drawing, entity, layer, outer)};
  if (cad.Source == ColorSource::Foreground) look.Color = foreground;
  if (cad.Source == ColorSource::Insertion) look.Color = outer.Color;
  return look;
}

void DrawBlockAt(DrawingSurface& surface, const PreparedDrawing& drawing, int k, const Mapping& mapping, int depth,
                 const Inheritance& outer, DrawPass& pass);

// The blocks drawn inside an entity at `depth`, one level deeper, inheriting
// what the entity is drawn with.
class NestedBlocks final : public BlockPainter {
 public:
  NestedBlocks(DrawingSurface& surface, const PreparedDrawing& drawing, int depth, const Inheritance& inherited,
               DrawPass& pass)
      : surface_(surface), drawing_(drawing), depth_(depth), inherited_(inherited), pass_(pass) {}
  bool PaintBlock(int k, const Mapping& mapping) override {
    ++pass_.Steps;
    if (!pass_.HasBudget()) return false;
    if (k < 0) {
      pass_.BlockBudgetLeft -= kDrawnCost;
      return true;
    }
    const Mapping placed = mapping.After(FromBlockBase(drawing_.Model().Blocks[size_t(k)]));
    // A copy out of view costs no more than this call: a grid of many cells
    // may hold few that show. One that holds a construction line reaches
    // every band its copy in view does.
    const Box reached = drawing_.ReachesEverywhere(size_t(k)) ? pass_.Visible
                                                              : Widened(pass_.Cull, pass_.TextReach);
    if (placed.Apply(drawing_.BlockBox(size_t(k))).Intersects(reached)) {
      pass_.BlockBudgetLeft -= kDrawnCost;  // a copy drawn costs as an entity drawn
      DrawBlockAt(surface_, drawing_, k, placed, depth_ + 1, inherited_, pass_);
    } else {
      pass_.BlockBudgetLeft -= kPassedOverCost;
    }
    return pass_.HasBudget();
  }
  Box PlacedBlockBox(int k) const override { return BlockBoxFromBase(drawing_, k); }

 private:
  DrawingSurface& surface_;
  const PreparedDrawing& drawing_;
  int depth_;
  Inheritance inherited_;
  DrawPass& pass_;
};

// DrawEntity with the entity's look and block already known. Its extrusion
// is read only when it `mayHaveOwnPlane`: its facts say it lies in a plane of
// its own, or no facts are known.
void DrawKnownEntity(DrawingSurface& surface, const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities,
                     size_t index, const Mapping& mapping, int depth, const Inheritance& look, int block,
                     bool mayHaveOwnPlane, DrawPass& pass) {
  const DxfEntity& e = entities[index];
  const KindRendering& kind = RenderingOf(e.KindId);
  const DrawFunction draw = kind.Draw;
  if (!draw) return;
  if (pass.Colors.Lineweights) surface.SetPenWidth(PixelsOfLineweight(look.Lineweight));
  else surface.SetDrawWidth(e.LineWidth == 0 ? 1 : e.LineWidth);
  surface.SetDrawStyle(look.Style);
  NestedBlocks blocks(surface, drawing, depth, look, pass);
  const std::optional<Mapping> object = mayHaveOwnPlane ? ObjectSystemMapping(e) : std::nullopt;
  const Mapping& placed = object ? mapping.After(*object) : mapping;
  const auto drawOn = [&](DrawingSurface& target, PatternRun* pattern) {
    draw({target, drawing, placed, look.Color, block, blocks, pass.Visible, pass.UnitsPerPixel, pass.Colors,
          pass.BackgroundRgb, pattern},
         {entities, index});
  };
  if (kind.DashedByLinetype && look.Linetype >= 0 && pass.Colors.Scheme == ColorScheme::Cad) {
    const DxfLinetype& linetype = drawing.Model().Linetypes[size_t(look.Linetype)];
    const double own = e.LinetypeScale > 0 && std::isfinite(e.LinetypeScale) ? double(e.LinetypeScale) : 1;
    const DashPattern pattern{linetype.Elements,
                              drawing.Model().LinetypeScale * own * placed.ScaleAlongX() * pass.SheetLinetypeScale};
    // The drawing's own pattern replaces the dash style its name suggests.
    surface.SetDrawStyle(DrawStyle::Solid);
    if (!DrawsSolid(pattern, pass.UnitsPerPixel)) {
      DashingSurface dashed(surface, pattern, pass.Visible, pass.UnitsPerPixel);
      return drawOn(dashed, &dashed);
    }
  }
  drawOn(surface, nullptr);
}

// What drawing an entity of a block costs beyond the one entity the budget
// counts for it: each repeated group (a LWPOLYLINE's vertices) as much as an
// entity of its own, as a POLYLINE's VERTEX records are; and a large entity
// by its size on screen, so that blocks inserting themselves with big
// circles or texts end as quickly as those of small lines.
int64_t DrawingCost(const DxfEntity& entity, const Box& box, double unitsPerPixel) {
  auto cost = static_cast<int64_t>(RepeatedGroupsOf(entity).size());
  if (unitsPerPixel > 0 && !box.Empty()) {
    const double pixels = ((box.MaxX - box.MinX) + (box.MaxY - box.MinY)) / unitsPerPixel;
    // NaN and the sizes of no screen count as the largest cost.
    cost += static_cast<int64_t>((pixels < 1e9 ? pixels : 1e9) / kPixelsPerEntity);
  }
  return cost;
}

// The share of `cost` a pass charges for an entity of `box`: all of it on
// the whole view; in a band, the share of the entity's height in view that
// lies in the band's rows, rounded up. The bands' rows cover the view, so
// together they charge at least what one pass over the whole view does.
int64_t ShareOfPass(int64_t cost, const Box& box, const DrawPass& pass) {
  const auto within = [&box](double low, double high) { return std::fmin(box.MaxY, high) - std::fmax(box.MinY, low); };
  const double inView = within(pass.Visible.MinY, pass.Visible.MaxY);
  const double inPass = within(pass.Cull.MinY, pass.Cull.MaxY);
  if (cost == 0 || !(inView > 0) || !(inPass < inView)) return cost;
  return static_cast<int64_t>(std::ceil(double(cost) * std::fmax(0.0, inPass / inView)));
}

bool SizedByTheView(const PreparedDrawing& drawing, const DxfEntity& entity) {
  const SizedByTheViewFunction sized = RenderingOf(entity.KindId).SizedByTheView;
  return sized && sized(drawing, entity);
}

// Whether an entity draws nothing beyond its box but what its pen's
// rounding and smoothing reach: a line or curve of a thin pen.
bool DrawnWithinItsBox(const DxfEntity& entity) {
  return RenderingOf(entity.KindId).ThinWithinBox && entity.LineWidth <= 1;
}

// What the box of an entity must meet to be drawn in this pass: a line of
// text too small to read may be drawn a pixel a character beyond its box.
Box CullFor(const PreparedDrawing& drawing, const DxfEntity& entity, const EntityFacts& facts, const DrawPass& pass) {
  // A lineweight's pen may be wider than any band's margin for thin lines.
  if (DrawnWithinItsBox(entity) && !pass.Colors.Lineweights) return pass.ThinCull;
  const size_t bytes = facts.TextBytes < EntityFacts::kManyTextBytes ? facts.TextBytes : drawing.TextLineBytes(entity);
  return bytes == 0 ? pass.Cull : Widened(pass.Cull, double(bytes + 1) * pass.UnitsPerPixel);
}

// Draws one entity of a list whose facts are known, on the layer `layer`
// (its own, or the insertion's for layer "0" in a block), when that layer is
// shown and its box meets the view. Gives what it cost the budget.
int64_t DrawListEntity(DrawingSurface& surface, const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities,
                       size_t index, const EntityFacts& facts, const Mapping& mapping, const Box& box, int depth,
                       int layer, const Inheritance& outer, DrawPass& pass) {
  ++pass.Steps;
  if (!pass.Shows(layer, depth)) return kPassedOverCost;
  // An attribute is hidden with its insertion, whose layer "0" in a block is the outer insertion's.
  if (facts.InsertionLayer >= 0 &&
      !pass.Shows(depth > 0 && facts.InsertionLayer == drawing.LayerZero() ? outer.Layer : facts.InsertionLayer, depth))
    return kPassedOverCost;
  // What is drawn beyond its box reaches every band its box in view does.
  const bool beyondBox = facts.Block >= 0 && drawing.ReachesEverywhere(size_t(facts.Block));
  const Visibility visibility = VisibilityOf(entities[index], box,
                                             beyondBox ? pass.Visible : CullFor(drawing, entities[index], facts, pass),
                                             pass.UnitsPerPixel);
  if (visibility == Visibility::Hidden) return kPassedOverCost;
  const Inheritance look = LookOf(drawing, entities[index], facts, layer, pass, outer);
  if (visibility == Visibility::Speck && !SizedByTheView(drawing, entities[index])) {
    DrawSpeck(surface, box, look.Color);
    return kDrawnCost;
  }
  DrawKnownEntity(surface, drawing, entities, index, mapping, depth, look, facts.Block, facts.OwnPlane, pass);
  return kDrawnCost * (1 + ShareOfPass(DrawingCost(entities[index], box, pass.UnitsPerPixel), box, pass));
}

void DrawBlockAt(DrawingSurface& surface, const PreparedDrawing& drawing, int k, const Mapping& mapping, int depth,
                 const Inheritance& outer, DrawPass& pass) {
  if (k < 0 || depth > kDeepestNesting) return;
  const std::vector<DxfEntity>& entities = drawing.Model().Blocks[size_t(k)].Entities;
  const int layerZero = drawing.LayerZero();
  const std::vector<uint32_t>& order = drawing.BlockDrawOrder(size_t(k));
  for (size_t n = 0; n < entities.size() && pass.HasBudget(); ++n) {
    const size_t j = order.empty() ? n : order[n];
    const EntityFacts& facts = drawing.BlockFacts(size_t(k), j);
    const int layer = facts.Layer == layerZero ? outer.Layer : facts.Layer;
    pass.BlockBudgetLeft -=
        DrawListEntity(surface, drawing, entities, j, facts, mapping, mapping.Apply(facts.Bounds), depth, layer, outer,
                       pass);
  }
}

}  // namespace

Box VisibleBox(const DrawingSurface& surface) {
  const double left = surface.ScaleLeft(), top = surface.ScaleTop();
  const double right = left + surface.ScaleWidth(), bottom = top + surface.ScaleHeight();
  // A few pixels more on each side for wide pens.
  const double marginX = std::fabs(surface.ScaleWidth()) * 0.02, marginY = std::fabs(surface.ScaleHeight()) * 0.02;
  Box box;
  box.Extend(std::fmin(left, right) - marginX, -std::fmax(top, bottom) - marginY);
  box.Extend(std::fmax(left, right) + marginX, -std::fmin(top, bottom) + marginY);
  return box;
}

void DrawEntity(DrawingSurface& surface, const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities,
                size_t index, const Mapping& mapping, std::string_view layer, int depth) {
  if (index >= entities.size()) return;
  const DxfEntity& e = entities[index];
  if (!layer.empty() && layer != e.Layer) return;
  const ShownLayers all = drawing.AllLayers();
  DrawPass pass(surface, drawing, all, ColorChoice());
  const int entityLayer = drawing.LayerIndex(e.Layer);
  EntityFacts facts;
  facts.Color = drawing.ColorOf(e);
  facts.ColorNumber7 = drawing.HasColorNumber7(e);
  facts.Cad = drawing.CadLookOf(e);
  const Inheritance look = LookOf(drawing, e, facts, entityLayer, pass, TopLevel(pass, drawing, entityLayer));
  DrawKnownEntity(surface, drawing, entities, index, mapping, depth, look, drawing.BlockNamedBy(e), true, pass);
}

void DrawBlock(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view name, const Mapping& mapping,
               int depth) {
  const ShownLayers all = drawing.AllLayers();
  DrawPass pass(surface, drawing, all, ColorChoice());
  DrawBlockAt(surface, drawing, drawing.FindBlock(name), mapping, depth, TopLevel(pass, drawing, drawing.LayerZero()), pass);
}

void DrawBlockPlain(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view name) {
  DrawBlock(surface, drawing, name, Mapping());
}

int FindBlock(const PreparedDrawing& drawing, std::string_view name) { return drawing.FindBlock(name); }

namespace {

// What every redraw starts and ends with.
class Redraw {
 public:
  // Who clears the image: the redraw, or the bands it is drawn in (each its own rows).
  enum class Clearing { Whole, ByTheBands };

  explicit Redraw(DrawingSurface& surface, Clearing clearing = Clearing::Whole) : surface_(surface) {
    if (clearing == Clearing::Whole) {
      surface.Cls();
      surface.ClearPicture();
    }
    surface.SetDrawMode(DrawMode::CopyPen);
    surface.SetDrawStyle(DrawStyle::Solid);
  }
  ~Redraw() { surface_.SetPictureToImage(); }
  Redraw(const Redraw&) = delete;
  Redraw& operator=(const Redraw&) = delete;

 private:
  DrawingSurface& surface_;
};

}  // namespace

void DrawDrawing(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view layer,
                 const ColorChoice& colors) {
  if (layer.empty()) DrawDrawing(surface, drawing, drawing.OwnLayerStates(), colors);
  else DrawDrawing(surface, drawing, drawing.OnlyLayer(layer), colors);
}

namespace {

// Draws the top-level entities whose boxes meet pass.Cull, in the order of
// the drawing, and what they insert, until the pass is stopped.
void DrawModelSpace(DrawingSurface& surface, const PreparedDrawing& drawing, DrawPass& pass) {
  const std::vector<DxfEntity>& entities = drawing.Model().Entities;
  const Mapping identity;
  const Mapping& placed = pass.Place ? *pass.Place : identity;
  // A box of the surface's drawing coordinates in the model's, and back.
  const auto inModel = [&](const Box& box) { return pass.Place && !box.Empty() ? pass.Unplace.Apply(box) : box; };
  const auto onSurface = [&](const Box& box) { return pass.Place && !box.Empty() ? pass.Place->Apply(box) : box; };
  // Everything the pass may draw an entity for lies within this: a cell of
  // the grid that meets it lists many entities whose own boxes do not (the
  // band's neighbours'), and those are passed over before their records are
  // read. The line of a text too small to read reaches a pixel beyond its bytes.
  const Box reach = inModel(Widened(pass.Cull, pass.TextReach + pass.UnitsPerPixel));
  const auto drawn = [&](size_t i) {
    return drawing.Facts(i).Bounds.Intersects(reach) || drawing.EntityReachesEverywhere(i);
  };
  const auto draw = [&](size_t i) {
    if (!drawn(i)) return;
    const EntityFacts& facts = drawing.Facts(i);
    DrawListEntity(surface, drawing, entities, i, facts, placed, onSurface(facts.Bounds), 0, facts.Layer,
                   TopLevel(pass, drawing, facts.Layer), pass);
  };
  // What is read of the entities some places on is asked of memory while
  // this one is drawn: a view of much of a large drawing reads hundreds of
  // thousands of them, each of which waited for its own. Their facts first,
  // then the records of those the pass draws (their numbers at their ends).
  const auto drawAll = [&](const std::vector<uint32_t>& indices) {
    constexpr size_t kFactsAhead = 16, kRecordsAhead = 8;
    // Looked at between runs of entities: once a picture is not wanted, it
    // ends after at most a run of entities more.
    constexpr size_t kEntitiesBetweenStops = 64;
    for (size_t k = 0; k < indices.size(); ++k) {
      if (k % kEntitiesBetweenStops == 0 && pass.Stopped()) return;
      if (k + kFactsAhead < indices.size()) __builtin_prefetch(&drawing.Facts(indices[k + kFactsAhead]));
      if (k + kRecordsAhead < indices.size() && drawn(indices[k + kRecordsAhead])) {
        const auto* record = reinterpret_cast<const char*>(&entities[indices[k + kRecordsAhead]]);
        for (size_t line = 0; line < sizeof(DxfEntity); line += 64) __builtin_prefetch(record + line);
        __builtin_prefetch(record + sizeof(DxfEntity) - 1);
      }
      draw(indices[k]);
    }
  };
  // Bands draw the same order as the whole view: the ranks of the sort table, else the file's.
  const std::vector<uint32_t>& ranks = drawing.ModelDrawRanks();
  std::vector<uint32_t> candidates;
  if (drawing.Grid().Candidates(inModel(Widened(pass.Cull, pass.TextReach)), candidates)) {
    if (!ranks.empty())
      std::sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) { return ranks[a] < ranks[b]; });
    drawAll(candidates);
  } else {
    drawAll(ranks.empty() ? drawing.Grid().DrawnAnywhere() : drawing.DrawnAnywhereInDrawOrder());
  }
}

// The view `visible` cut down to the height of `band`.
Box WithHeightOf(const Box& visible, const Box& band) {
  Box cut = visible;
  cut.MinY = std::fmax(visible.MinY, band.MinY);
  cut.MaxY = std::fmin(visible.MaxY, band.MaxY);
  return cut;
}

// DrawModelSpace run on every band of `banded`, on `threads` threads, the
// bands sharing one block budget. False when they spent it: one redraw of
// the whole view, which spends no more than all bands together, might then
// have stopped short where the bands did not, and the pictures would differ.
// A pass stopped spends it at once. Adds the bands' steps to `steps`.
bool DrawModelSpaceInBands(DrawingSurface& surface, BandedSurface& banded, const PreparedDrawing& drawing,
                           const DrawPass& pass, int threads, int64_t& steps) {
  // A band for each thread, each of the rows that took a thread's share of
  // the last redraw's time: a band drawn more than once costs the entities
  // it shares with the others again.
  const double top = surface.ScaleTop(), unitsPerRow = double(surface.ScaleHeight()) / std::max(banded.Rows(), 1);
  const std::vector<int> edges = BalancedBandEdges(banded.Rows(), threads, top, unitsPerRow, banded.LastBandTimes);
  const size_t bands = banded.OpenBands(edges);
  std::vector<double> seconds(bands);
  std::vector<int64_t> bandSteps(bands);
  std::atomic<int64_t> budget{kBlockBudget};
  const auto cullsOf = [&](BandMargin margin) {
    std::vector<Box> culls;
    for (size_t index = 0; index < bands; ++index)
      culls.push_back(
          WithHeightOf(pass.Visible, BandBox(surface, banded.Rows(), edges[index], edges[index + 1], margin)));
    // The bands at the top and the bottom take the view's margins beyond the
    // image, so that together the bands meet all that one pass over the view does.
    if (!culls.empty()) {
      const auto byTop = [](const Box& a, const Box& b) { return a.MaxY < b.MaxY; };
      const auto byBottom = [](const Box& a, const Box& b) { return a.MinY < b.MinY; };
      std::max_element(culls.begin(), culls.end(), byTop)->MaxY = pass.Visible.MaxY;
      std::min_element(culls.begin(), culls.end(), byBottom)->MinY = pass.Visible.MinY;
    }
    return culls;
  };
  const std::vector<Box> culls = cullsOf(BandMargin::Widest), thinCulls = cullsOf(BandMargin::ThinLines);
  struct Closing {  // the bands, however their drawing ends
    BandedSurface& Banded;
    ~Closing() { Banded.CloseBands(); }
  } closing{banded};
  banded.DrawBands(threads, [&](DrawingSurface& band, size_t index) {
    DrawPass bandPass = pass;
    bandPass.Cull = culls[index];
    bandPass.ThinCull = thinCulls[index];
    bandPass.BlockBudgetLeft = 0;
    bandPass.Steps = 0;
    bandPass.SharedBudget = &budget;
    const auto start = std::chrono::steady_clock::now();
    DrawModelSpace(band, drawing, bandPass);
    seconds[index] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bandSteps[index] = bandPass.Steps;
  });
  for (const int64_t taken : bandSteps) steps += taken;
  // A pass stopped part way took no measure of its rows: the last whole one's stays.
  if (!pass.Stopped()) banded.LastBandTimes = {edges, std::move(seconds), top, unitsPerRow};
  return budget.load() > 0;
}

}  // namespace

bool DrawDrawing(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown,
                 const ColorChoice& colors, StopToken stop, RedrawWork* work) {
  // Only the surfaces that can be drawn in bands are: the raster surface, not the recording one.
  auto* banded = dynamic_cast<BandedSurface*>(&surface);
  const int threads = banded && SquarePixels(surface) ? banded->DrawThreadsFor(drawing.EntityCount()) : 1;
  Redraw redraw(surface, threads > 1 ? Redraw::Clearing::ByTheBands : Redraw::Clearing::Whole);
  DrawPass pass(surface, drawing, shown, colors, stop);
  const auto done = [&pass, work](bool whole) {
    if (work) work->Steps = pass.Steps;
    return whole;
  };
  if (threads > 1 && DrawModelSpaceInBands(surface, *banded, drawing, pass, threads, pass.Steps))
    return done(!pass.Stopped());
  if (pass.Stopped()) return done(false);
  if (threads > 1) surface.ClearPicture();
  DrawModelSpace(surface, drawing, pass);
  return done(!pass.Stopped());
}

void DrawBlockAlone(DrawingSurface& surface, const PreparedDrawing& drawing, int k) {
  Redraw redraw(surface);
  if (k < 0 || size_t(k) >= drawing.Model().Blocks.size()) return;
  const ShownLayers all = drawing.AllLayers();
  DrawPass pass(surface, drawing, all, ColorChoice());
  DrawBlockAt(surface, drawing, k, Mapping(), 1, TopLevel(pass, drawing, drawing.LayerZero()), pass);
}

bool DrawModelThrough(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown,
                      const ModelWindow& window, const ColorChoice& colors, StopToken stop) {
  DrawPass pass(surface, drawing, shown, colors, stop);
  Box seen = pass.Visible;
  seen.MinX = std::fmax(seen.MinX, window.Sheet.MinX), seen.MaxX = std::fmin(seen.MaxX, window.Sheet.MaxX);
  seen.MinY = std::fmax(seen.MinY, window.Sheet.MinY), seen.MaxY = std::fmin(seen.MaxY, window.Sheet.MaxY);
  if (seen.Empty() || pass.Stopped()) return !pass.Stopped();
  pass.Visible = pass.Cull = pass.ThinCull = seen;
  pass.Place = &window.ModelToSheet;
  pass.Unplace = window.SheetToModel;
  DrawModelSpace(surface, drawing, pass);
  return !pass.Stopped();
}

void DrawSheetEntities(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown, int block,
                       bool topLevelPaper, const ColorChoice& colors) {
  DrawPass pass(surface, drawing, shown, colors);
  const Mapping identity;
  const std::vector<DxfEntity>& entities = drawing.Model().Entities;
  // The model space's boxes leave these out: each is boxed here, as a block's entity is.
  for (size_t i = 0; topLevelPaper && i < entities.size(); ++i) {
    if (!entities[i].PaperSpace) continue;
    const EntityFacts& facts = drawing.Facts(i);
    const BoxFunction bounds = RenderingOf(entities[i].KindId).Bounds;
    if (!bounds) continue;
    Box box = bounds(drawing, {entities, i},
                     {facts.Block, facts.Block >= 0 ? drawing.BlockBox(size_t(facts.Block)) : Box()});
    if (const auto object = ObjectSystemMapping(entities[i]); object && !box.Empty()) box = object->Apply(box);
    DrawListEntity(surface, drawing, entities, i, facts, identity, box, 0, facts.Layer, TopLevel(pass, drawing, facts.Layer),
                   pass);
  }
  if (block >= 0 && size_t(block) < drawing.Model().Blocks.size())
    DrawBlockAt(surface, drawing, block, identity, 1, TopLevel(pass, drawing, drawing.LayerZero()), pass);
}

}  // namespace DXF
