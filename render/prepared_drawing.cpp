#include "render/prepared_drawing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

#include "dxf/entity_parser.h"
#include "dxf/image_objects.h"
#include "dxf/layer_table.h"
#include "dxf/parallel_load.h"
#include "render/banded_drawing.h"
#include "render/curves.h"
#include "render/entity_rendering.h"
#include "render/layout_drawing.h"
#include "render/primitives.h"
#include "render/stroke_font_library.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

enum BlockState : char { kNotSeen, kInProgress, kDone };

// About this many entities to a cell of the grid.
constexpr double kEntitiesPerCell = 4;
// The most cells a side of the grid has.
constexpr int kMostCellsASide = 2048;
// The grid has at most so many levels, each so many times coarser a side
// than the one before.
constexpr size_t kGridLevels = 4;
constexpr int kLevelFactor = 4;
// An entity whose box spans more cells of the coarsest level than this is
// looked at by every redraw.
constexpr int64_t kMostCellsOfAnEntity = 64;

bool FiniteBox(const Box& box) {
  return std::isfinite(box.MinX) && std::isfinite(box.MinY) && std::isfinite(box.MaxX) && std::isfinite(box.MaxY);
}

// A layer's linetype name (position 0), empty when it gives none.
std::string_view LinetypeNameOf(const DxfLayer& layer) {
  if (layer.Values.empty() || !layer.Values[0].Value.IsText()) return {};
  return layer.Values[0].Value.TextView();
}

// An attribute is shown only where its insertion is: it notes the layer of
// the INSERT it follows. Under CAD colours BYBLOCK gives it the colour and
// the linetype of that INSERT, not those of the block the INSERT lies in.
// Notes those of the entities [from, to) of `list`.
void NoteInsertions(const std::vector<DxfEntity>& list, std::vector<EntityFacts>& facts, size_t from, size_t to) {
  const size_t none = list.size();
  // The attributes a part starts with follow the entity before them.
  size_t before = from;
  while (before > 0 && AttributeRoleOf(list[before - 1].KindId) == AttributeRole::Attribute) --before;
  size_t insertion =
      before > 0 && AttributeRoleOf(list[before - 1].KindId) == AttributeRole::Owner ? before - 1 : none;
  for (size_t i = from; i < to; ++i) {
    if (const AttributeRole role = AttributeRoleOf(list[i].KindId); role != AttributeRole::Attribute) {
      insertion = role == AttributeRole::Owner ? i : none;
      continue;
    }
    if (insertion == none) continue;
    EntityFacts& attribute = facts[i];
    const CadLook& owner = facts[insertion].Cad;
    attribute.InsertionLayer = facts[insertion].Layer;
    if (attribute.Cad.Source == ColorSource::Insertion) {
      attribute.Cad.Color = owner.Color;
      attribute.Cad.Source = owner.Source;
    }
    if (attribute.Cad.StyleFromInsertion) {
      attribute.Cad.Style = owner.Style;
      attribute.Cad.StyleFromInsertion = owner.StyleFromInsertion;
    }
  }
}

// Raises `most` to `value` where it is lower, from any thread.
void RaiseTo(std::atomic<size_t>& most, size_t value) {
  size_t known = most.load();
  while (known < value && !most.compare_exchange_weak(known, value)) {
  }
}

// The layer names of `entities` in the order they first come, each once,
// found in parts on `threads` threads: each part lists the names it meets
// first, and the parts' lists are joined in order.
std::vector<std::string_view> LayerNamesInOrder(const std::vector<DxfEntity>& entities, int threads) {
  const size_t parts = size_t(std::max(threads, 1)) * 4;
  std::vector<std::vector<std::string_view>> named(parts);
  ForEachOnThreads(threads, parts, [&](size_t part) {
    std::unordered_set<std::string_view> seen;
    std::string_view last;
    bool any = false;
    for (size_t i = entities.size() * part / parts; i < entities.size() * (part + 1) / parts; ++i) {
      const std::string_view name = entities[i].Layer;
      if (any && name == last) continue;  // entities come in runs on one layer
      last = name, any = true;
      if (seen.insert(name).second) named[part].push_back(name);
    }
  });
  std::vector<std::string_view> names;
  std::unordered_set<std::string_view> seen;
  for (const std::vector<std::string_view>& part : named)
    for (const std::string_view name : part)
      if (seen.insert(name).second) names.push_back(name);
  return names;
}

}  // namespace

size_t PreparedDrawing::TextLineBytes(const DxfEntity& entity) const {
  const TextBytesFunction bytes = RenderingOf(entity.KindId).TextBytes;
  return bytes ? bytes(*this, entity) : 0;
}

std::optional<Mapping> ObjectSystemMapping(const DxfEntity& entity) {
  const KindLayout* layout = LayoutOf(entity.KindId);
  if (!layout || layout->ExtrusionPosition < 0 || layout->Coordinates != CoordinateSystem::Object) return std::nullopt;
  const auto at = static_cast<size_t>(layout->ExtrusionPosition);
  // Most entities hold no extrusion: theirs is the default.
  if (entity.Values.size() <= at) return std::nullopt;
  const double nx = FixedNumber(entity, at).value_or(0), ny = FixedNumber(entity, at + 1).value_or(0);
  const double nz = FixedNumber(entity, at + 2).value_or(1);
  if (nx == 0 && ny == 0 && nz >= 0) return std::nullopt;
  const OcsPlan plan = OcsPlanFor(nx, ny, nz);
  double elevation = 0;
  if (layout->ElevationPosition >= 0) elevation = FixedNumber(entity, size_t(layout->ElevationPosition)).value_or(0);
  const Point offset = OcsToPlan(plan, 0, 0, std::isfinite(elevation) ? elevation : 0);
  return Mapping::FromMatrix(plan.AxisX.X, plan.AxisY.X, plan.AxisX.Y, plan.AxisY.Y, offset.X, offset.Y);
}

PreparedDrawing::PreparedDrawing(DxfDrawing drawing, std::vector<DxfLayer> layers, TextSettings text)
    : PreparedDrawing(std::move(drawing), std::move(layers), std::move(text), 0) {}

PreparedDrawing::PreparedDrawing(DxfDrawing drawing, std::vector<DxfLayer> layers, TextSettings text, int threads)
    : drawing_(std::move(drawing)), layers_(std::move(layers)), text_(std::move(text)), threads_(std::max(threads, 0)) {
  const DxfDrawing& model = drawing_;
  blockByName_.reserve(model.Blocks.size());
  for (size_t k = 0; k < model.Blocks.size(); ++k) blockByName_.emplace(model.Blocks[k].Name, int(k));
  // An entry without a pattern (as writers give HIDDEN or CENTER with no
  // elements) leaves the dash style its name suggests.
  for (size_t k = 0; k < model.Linetypes.size(); ++k)
    if (!model.Linetypes[k].Elements.empty()) linetypeIndices_.emplace(model.Linetypes[k].Key, int32_t(k));
  layerLooks_.reserve(layers_.size());
  // A loaded table holds each name once (the reader keeps the first entry);
  // of a list given with a name twice the last counts, as LayerColor reads it.
  for (const DxfLayer& layer : layers_)
    layerLooks_[layer.Name] = {LayerColorOf(layer), layer.TrueColor, CadLineStyleOf(LinetypeNameOf(layer)),
                               LinetypeIndex(LinetypeKeyOf(LinetypeNameOf(layer))), layer.Lineweight};
  IndexLayers();
  paperBlocks_.reserve(model.Blocks.size());
  for (const DxfBlock& block : model.Blocks) paperBlocks_.push_back(IsPaperSpaceBlock(block.Name));
  for (size_t k = 0; k < model.Styles.size(); ++k) styleIndices_.emplace(model.Styles[k].Name, int(k));
  if (text_.DrawingFonts) ChooseDrawingFonts();
  ComputeFacts();
  OutlineViewportBoundaries();
  ComputeDrawOrders();
}

void PreparedDrawing::OutlineViewportBoundaries() {
  for (const DxfLayout& layout : drawing_.Layouts)
    for (const DxfEntity* viewport : ViewportsOf(*this, layout)) {
      if (!ViewportNamesBoundary(*viewport) || ViewportIsSheetOrOff(*viewport)) continue;
      if (auto outline = ViewportBoundaryOutline(*this, layout, *viewport)) {
        viewportClips_.emplace(viewport, std::move(*outline));
        continue;
      }
      // A drawing prepared again from this one's model holds the line already.
      std::string message = "VIEWPORT " + HandleText(viewport->Handle) + " of layout " + layout.Name +
                            " is cut to its rectangle: its clipping boundary is missing, of no area, or not a closed "
                            "LWPOLYLINE or a CIRCLE";
      const auto same = [&](const LoadProblem& p) { return p.Message == message; };
      if (std::none_of(drawing_.Problems.begin(), drawing_.Problems.end(), same)) {
        if (drawing_.Problems.size() < DxfDrawing::kMaxProblems)
          drawing_.Problems.push_back({0, std::move(message)});
        else
          ++drawing_.UnlistedProblems;
      }
    }
}

const std::vector<SurfacePoint>* PreparedDrawing::ViewportClip(const DxfEntity& viewport) const {
  const auto found = viewportClips_.find(&viewport);
  return found == viewportClips_.end() ? nullptr : &found->second;
}

void PreparedDrawing::ComputeDrawOrders() {
  blockDrawOrders_.assign(drawing_.Blocks.size(), {});
  modelDrawRanks_.clear();
  drawnAnywhereInOrder_.clear();
  bool modelOrdered = false;
  std::vector<char> blockOrdered(drawing_.Blocks.size());
  for (const DxfSortTable& table : drawing_.SortTables) {
    if (OrdersModelSpace(table)) {
      if (std::exchange(modelOrdered, true)) continue;
      const std::vector<uint32_t> order = ListDrawOrder(drawing_.Entities, table);
      modelDrawRanks_.assign(order.size(), 0);
      for (size_t rank = 0; rank < order.size(); ++rank) modelDrawRanks_[order[rank]] = uint32_t(rank);
      drawnAnywhereInOrder_ = grid_.DrawnAnywhere();
      std::sort(drawnAnywhereInOrder_.begin(), drawnAnywhereInOrder_.end(),
                [&](uint32_t a, uint32_t b) { return modelDrawRanks_[a] < modelDrawRanks_[b]; });
      continue;
    }
    const int k = FindBlock(table.OwnerName);
    if (table.OwnerName.empty() || k < 0 || std::exchange(blockOrdered[size_t(k)], char(1))) continue;
    blockDrawOrders_[size_t(k)] = ListDrawOrder(drawing_.Blocks[size_t(k)].Entities, table);
  }
}

std::unique_ptr<PreparedDrawing> PreparedWithText(const PreparedDrawing& drawing, TextSettings text) {
  return std::make_unique<PreparedDrawing>(drawing.Model(), drawing.Layers(), std::move(text));
}

void PreparedDrawing::SetDrawingFonts(bool on) {
  if (text_.DrawingFonts == on) return;
  text_.DrawingFonts = on;
  // fontconfig is asked about the styles' fonts once they are wanted.
  if (on && styleFaces_.empty()) ChooseDrawingFonts();
  ComputeFacts();
  ComputeDrawOrders();  // what is drawn anywhere may change with the boxes of texts
}

void PreparedDrawing::ChooseDrawingFonts() {
  styleFaces_ = DrawingFontFaces(drawing_.Styles);
  const std::shared_ptr<const StrokeFontLibrary> library = text_.StrokeFonts ? text_.StrokeFonts : InstalledStrokeFonts();
  styleStrokeFonts_ = StyleStrokeFonts(drawing_.Styles, *library);
  styleStrokeFonts_.push_back(library->Font(StrokeFamily::RomanSimplex));
  text_.StrokeFonts = library;
}

const StrokeFont* PreparedDrawing::StyleStrokeFont(int k) const {
  if (!text_.DrawingFonts || styleStrokeFonts_.empty()) return nullptr;
  return k < 0 || size_t(k) >= drawing_.Styles.size() ? styleStrokeFonts_.back() : styleStrokeFonts_[size_t(k)];
}

int PreparedDrawing::StyleIndex(std::string_view name) const {
  const auto found = styleIndices_.find(name);
  return found == styleIndices_.end() ? -1 : found->second;
}

// The boxes of blocks and entities and the extents, which the fonts of texts
// take part in.
void PreparedDrawing::ComputeFacts() {
  const DxfDrawing& model = drawing_;
  // Each entity's facts stand alone: a large drawing's are worked out in
  // parts, on as many threads as its redraw takes.
  const int threads = PrepareThreads();
  // The boxes of texts are those of their layouts.
  texts_ = LayOutTexts(*this, threads);
  blockBoxes_.assign(model.Blocks.size(), Box());
  unboundedBlocks_.assign(model.Blocks.size(), 0);
  blockFacts_.assign(model.Blocks.size(), {});
  entityFacts_.clear();
  extents_ = Box();
  blockOrder_ = ComputeBlockBoxes();
  // An insertion met while its block was still being worked out (a block
  // that inserts itself) got an empty box; now that every block has its box,
  // the insertions get theirs.
  for (size_t k = 0; k < model.Blocks.size(); ++k) {
    const auto& entities = model.Blocks[k].Entities;
    for (size_t j = 0; j < entities.size(); ++j)
      if (BlockNamedBy(entities[j]) >= 0) blockFacts_[k][j] = ListEntityFacts(entities, j, true);
    NoteInsertions(entities, blockFacts_[k], 0, entities.size());
  }
  for (const DxfImageFile& image : model.ImageFiles)
    longestImageName_ = std::max(longestImageName_, FileNameOf(image.Path).size());
  entityFacts_ = FilledOnThreads(model.Entities.size(), EntityFacts(), threads);
  std::vector<char> unbounded = FilledOnThreads(model.Entities.size(), char(0), threads);
  std::atomic<size_t> longestTextLine{0};
  RunInParts(model.Entities.size(), threads, [&](size_t from, size_t to) {
    LastLayer last;
    size_t longest = 0;
    for (size_t i = from; i < to; ++i) {
      entityFacts_[i] = ListEntityFacts(model.Entities, i, false, last);
      // What a layout sheet holds is not drawn: an empty box passes it over.
      if (model.Entities[i].PaperSpace) entityFacts_[i].Bounds = Box();
      unbounded[i] = ReachesEverywhere(model.Entities[i], entityFacts_[i]);
      longest = std::max(longest, TextLineBytes(model.Entities[i]));
    }
    RaiseTo(longestTextLine, longest);
  });
  RunInParts(model.Entities.size(), threads,
             [&](size_t from, size_t to) { NoteInsertions(model.Entities, entityFacts_, from, to); });
  ComputeFitBoxes(threads);
  grid_ = EntityGrid(entityFacts_, unbounded, threads);
  entityReachesEverywhere_ = std::move(unbounded);
  entityCount_ = model.Entities.size();
  for (const DxfBlock& block : model.Blocks) entityCount_ += block.Entities.size();
  longestTextLine_ = longestTextLine.load();
  for (const DxfBlock& block : model.Blocks)
    for (const DxfEntity& entity : block.Entities) longestTextLine_ = std::max(longestTextLine_, TextLineBytes(entity));
}

namespace {

// The box that holds all but the outermost of `boxes` on each side, so that
// a few entities far off do not leave the rest in one cell: those are put in
// the cells at the edge. Each part of the list keeps its smallest sides
// (the maxima negated), as many as the outermost can be, so that the
// outermost of all are among those the parts kept.
Box CoreExtent(const std::vector<EntityFacts>& facts, int threads) {
  const size_t parts = size_t(std::max(threads, 1));
  const size_t keep = facts.size() / 200 + 1;
  std::vector<std::array<std::vector<double>, 4>> kept(parts);
  std::vector<size_t> giving(parts, 0);  // each part's boxes that give sides
  ForEachOnThreads(threads, parts, [&](size_t part) {
    const size_t from = facts.size() * part / parts, to = facts.size() * (part + 1) / parts;
    std::array<std::vector<double>, 4>& sides = kept[part];
    for (std::vector<double>& values : sides) values.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
      const Box& box = facts[i].Bounds;
      if (box.Empty() || !FiniteBox(box)) continue;
      sides[0].push_back(box.MinX), sides[1].push_back(box.MinY);
      sides[2].push_back(-box.MaxX), sides[3].push_back(-box.MaxY);
    }
    giving[part] = sides[0].size();
    for (std::vector<double>& values : sides) {
      if (values.size() <= keep) continue;
      std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(keep - 1), values.end());
      values.resize(keep);
      values.shrink_to_fit();
    }
  });
  Box extent;
  const size_t boxes = std::accumulate(giving.begin(), giving.end(), size_t(0));
  if (boxes == 0) return extent;
  const auto outermost = std::ptrdiff_t(boxes / 200);
  double sides[4];
  for (size_t side = 0; side < 4; ++side) {
    std::vector<double> smallest;
    for (const std::array<std::vector<double>, 4>& part : kept)
      smallest.insert(smallest.end(), part[side].begin(), part[side].end());
    std::nth_element(smallest.begin(), smallest.begin() + outermost, smallest.end());
    sides[side] = smallest[size_t(outermost)];
  }
  extent.Extend(sides[0], sides[1]);
  extent.Extend(-sides[2], -sides[3]);
  return extent;
}

}  // namespace

EntityGrid::EntityGrid(const std::vector<EntityFacts>& facts, const std::vector<char>& unbounded, int threads)
    : entityCount_(facts.size()), extent_(CoreExtent(facts, threads)) {
  drawnAnywhere_ =
      IndicesWhere(facts.size(), threads, [&](size_t i) { return !facts[i].Bounds.Empty() || unbounded[i]; });
  const double width = extent_.MaxX - extent_.MinX, height = extent_.MaxY - extent_.MinY;
  if (extent_.Empty() || !std::isfinite(width) || !std::isfinite(height)) return;  // no cells: every entity is looked at
  // Square cells where the drawing has both a width and a height.
  const double cells = std::fmax(1, double(facts.size()) / kEntitiesPerCell);
  const double aspect = width > 0 && height > 0 ? width / height : 1;
  // Clamped before the conversion: a drawing of no height has an aspect of no bounds.
  int columns = int(std::clamp(std::sqrt(cells * aspect), 1.0, double(kMostCellsASide)));
  int rows = int(std::clamp(cells / columns, 1.0, double(kMostCellsASide)));
  for (size_t k = 0; k < kGridLevels; ++k) {
    levels_.push_back({columns, rows, width > 0 ? width / columns : 1, height > 0 ? height / rows : 1, {}, {}});
    if (columns == 1 && rows == 1) break;
    columns = (columns + kLevelFactor - 1) / kLevelFactor, rows = (rows + kLevelFactor - 1) / kLevelFactor;
  }
  // Each entity's level and span of cells, worked out in parts; none for
  // one drawn nowhere, and for one looked at everywhere none and a mark.
  constexpr uint8_t kEverywhere = 0xFF;
  std::vector<Span> spans = FilledOnThreads(facts.size(), Span(), threads);
  std::vector<uint8_t> levelOf = FilledOnThreads(facts.size(), uint8_t(0), threads);
  RunInParts(facts.size(), threads, [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const Box& box = facts[i].Bounds;
      if (box.Empty() && !unbounded[i]) continue;  // drawn nowhere
      Span& span = spans[i];
      size_t k = 0;
      bool placed = !unbounded[i] && FiniteBox(box);
      while (placed && (placed = SpanOf(box, levels_[k], span)) && span.Cells() > 4 && k + 1 < levels_.size()) ++k;
      if (!placed || span.Cells() > kMostCellsOfAnEntity) span = Span(), k = kEverywhere;
      levelOf[i] = uint8_t(k);
    }
  });
  everywhere_ = IndicesWhere(facts.size(), threads, [&](size_t i) { return levelOf[i] == kEverywhere; });
  // The cells' lists, made in parts side by side: each part counts its
  // entities in each cell, then places them after those of the parts
  // before, so that every cell lists its entities in file order.
  const size_t parts = size_t(std::max(threads, 1));
  const auto partRange = [&](size_t part) {
    return std::pair{facts.size() * part / parts, facts.size() * (part + 1) / parts};
  };
  const auto forEachCell = [&](size_t i, auto&& cell) {
    if (levelOf[i] == kEverywhere) return;
    const Span& span = spans[i];
    const size_t k = levelOf[i], across = size_t(levels_[k].Columns);
    for (int row = span.FirstRow; row <= span.LastRow; ++row)
      for (int column = span.FirstColumn; column <= span.LastColumn; ++column)
        cell(k, size_t(row) * across + size_t(column));
  };
  // next[part][level][cell]: how many the part has in the cell, then where its next one goes.
  std::vector<std::vector<std::vector<uint32_t>>> next(parts, std::vector<std::vector<uint32_t>>(levels_.size()));
  ForEachOnThreads(threads, parts, [&](size_t part) {
    for (size_t k = 0; k < levels_.size(); ++k) next[part][k].assign(size_t(levels_[k].Columns) * size_t(levels_[k].Rows), 0);
    const auto [from, to] = partRange(part);
    for (size_t i = from; i < to; ++i) forEachCell(i, [&](size_t k, size_t cell) { ++next[part][k][cell]; });
  });
  // Where each cell's entities start: the cells of each level in runs side
  // by side, whose entities are counted, then placed after those of the
  // runs before.
  const auto runRange = [&](size_t k, size_t run) {
    const size_t cellCount = size_t(levels_[k].Columns) * size_t(levels_[k].Rows);
    return std::pair{cellCount * run / parts, cellCount * (run + 1) / parts};
  };
  std::vector<std::vector<uint32_t>> runStarts(levels_.size(), std::vector<uint32_t>(parts + 1, 0));
  ForEachOnThreads(threads, levels_.size() * parts, [&](size_t job) {
    const size_t k = job / parts, run = job % parts;
    const auto [first, end] = runRange(k, run);
    uint32_t held = 0;
    for (size_t part = 0; part < parts; ++part)
      for (size_t cell = first; cell < end; ++cell) held += next[part][k][cell];
    runStarts[k][run + 1] = held;
  });
  for (size_t k = 0; k < levels_.size(); ++k) {
    std::partial_sum(runStarts[k].begin(), runStarts[k].end(), runStarts[k].begin());
    levels_[k].CellStarts.assign(size_t(levels_[k].Columns) * size_t(levels_[k].Rows) + 1, runStarts[k][parts]);
  }
  ForEachOnThreads(threads, levels_.size() * parts, [&](size_t job) {
    const size_t k = job / parts, run = job % parts;
    const auto [first, end] = runRange(k, run);
    uint32_t placed = runStarts[k][run];
    for (size_t cell = first; cell < end; ++cell) {
      levels_[k].CellStarts[cell] = placed;
      for (size_t part = 0; part < parts; ++part) placed += std::exchange(next[part][k][cell], placed);
    }
  });
  for (size_t k = 0; k < levels_.size(); ++k)
    levels_[k].CellEntities = FilledOnThreads(runStarts[k][parts], uint32_t(0), threads);
  ForEachOnThreads(threads, parts, [&](size_t part) {
    const auto [from, to] = partRange(part);
    for (size_t i = from; i < to; ++i)
      forEachCell(i, [&](size_t k, size_t cell) { levels_[k].CellEntities[next[part][k][cell]++] = uint32_t(i); });
  });
}

// Clamped to the grid, so that what lies beyond an edge is in the cells of that edge.
bool EntityGrid::SpanOf(const Box& box, const Level& level, Span& span) const {
  const auto along = [](double from, double to, double origin, double cellSize, int cells, int& first, int& last) {
    const double low = std::floor((from - origin) / cellSize), high = std::floor((to - origin) / cellSize);
    if (!(low <= high)) return false;
    first = int(std::clamp(low, 0.0, double(cells - 1)));
    last = int(std::clamp(high, 0.0, double(cells - 1)));
    return true;
  };
  return along(box.MinX, box.MaxX, extent_.MinX, level.CellWidth, level.Columns, span.FirstColumn, span.LastColumn) &&
         along(box.MinY, box.MaxY, extent_.MinY, level.CellHeight, level.Rows, span.FirstRow, span.LastRow);
}

bool EntityGrid::Candidates(const Box& view, std::vector<uint32_t>& candidates) const {
  candidates.clear();
  if (levels_.empty()) return false;
  // The view's span of each level's cells; none where it meets no cells.
  std::vector<Span> spans(levels_.size());
  const bool meetsCells = !view.Empty() && FiniteBox(view);
  for (size_t k = 0; meetsCells && k < levels_.size(); ++k)
    if (!SpanOf(view, levels_[k], spans[k])) spans[k] = Span();
  const auto cellsOfRow = [&](size_t k, int row) {
    const Level& level = levels_[k];
    const size_t rowStart = size_t(row) * size_t(level.Columns);
    return std::span(level.CellEntities.data() + level.CellStarts[rowStart + size_t(spans[k].FirstColumn)],
                     level.CellEntities.data() + level.CellStarts[rowStart + size_t(spans[k].LastColumn) + 1]);
  };
  size_t listed = everywhere_.size();
  for (size_t k = 0; k < levels_.size(); ++k)
    for (int row = spans[k].FirstRow; row <= spans[k].LastRow; ++row) listed += cellsOfRow(k, row).size();
  // Marking an entry costs less than looking at an entity drawn anywhere,
  // whose facts are read from memory: the cells' lists are taken until they
  // hold as many entries as there are such entities. An entity is listed
  // once for each cell it meets, so each band of a view of the whole
  // drawing lists more than a third as many.
  if (listed > drawnAnywhere_.size()) return false;
  // One bit an entity puts them in order and each once.
  std::vector<uint64_t> marked((entityCount_ + 63) / 64, 0);
  const auto mark = [&marked](uint32_t i) { marked[i / 64] |= uint64_t(1) << (i % 64); };
  for (const uint32_t i : everywhere_) mark(i);
  for (size_t k = 0; k < levels_.size(); ++k)
    for (int row = spans[k].FirstRow; row <= spans[k].LastRow; ++row)
      for (const uint32_t i : cellsOfRow(k, row)) mark(i);
  candidates.reserve(listed);
  for (size_t word = 0; word < marked.size(); ++word)
    for (uint64_t bits = marked[word]; bits != 0; bits &= bits - 1)
      candidates.push_back(uint32_t(word * 64 + size_t(std::countr_zero(bits))));
  return true;
}

void PreparedDrawing::IndexLayers() {
  std::optional<std::string_view> last;  // entities come in runs on one layer
  const auto add = [this, &last](std::string_view name) {
    if (last == name) return;
    last = name;
    if (layerIndices_.try_emplace(name, int(layerNames_.size())).second) layerNames_.push_back(name);
  };
  for (const DxfLayer& layer : layers_) add(layer.Name);
  const size_t tableCount = layerNames_.size();
  add("0");
  for (const std::string_view name : LayerNamesInOrder(drawing_.Entities, PrepareThreads()))
    add(name);
  for (const DxfBlock& block : drawing_.Blocks)
    for (const DxfEntity& entity : block.Entities) add(entity.Layer);
  layerZero_ = layerIndices_.at("0");
  ownStates_.assign(layerNames_.size(), LayerShown::Shown);
  layerRgbs_.reserve(layerNames_.size());
  // Of a table that names a layer twice the first entry is indexed, as the
  // reader keeps it; its colour is the one LayerColor gives.
  for (size_t i = 0; i < layerNames_.size(); ++i) layerRgbs_.push_back(AciToColor(double(LayerColorNumber(layerNames_[i]))));
  layerLooksByIndex_.reserve(layerNames_.size());
  for (const std::string_view name : layerNames_) layerLooksByIndex_.push_back(&LayerLookOf(name));
  layerCadLooks_.reserve(layerNames_.size());
  for (const std::string_view name : layerNames_) {
    DxfEntity byLayer;
    byLayer.Layer = std::string(name);
    layerCadLooks_.push_back(CadLookOf(byLayer));
  }
  std::vector<char> seen(layerNames_.size(), 0);
  for (const DxfLayer& layer : layers_) {
    const auto index = size_t(layerIndices_.at(layer.Name));
    if (index < tableCount && !seen[index] && (layer.Off || layer.Frozen)) ownStates_[index] = LayerShown::Hidden;
    seen[index] = 1;
  }
}

int PreparedDrawing::PrepareThreads() const {
  return threads_ > 0 ? threads_ : AutomaticDrawThreads(drawing_.Entities.size());
}

bool PreparedDrawing::ReachesEverywhere(const DxfEntity& entity, const EntityFacts& facts) const {
  return RenderingOf(entity.KindId).Extent == Reach::Unbounded ||
         (facts.Block >= 0 && unboundedBlocks_[size_t(facts.Block)]);
}

int PreparedDrawing::LayerIndex(std::string_view name) const {
  const auto found = layerIndices_.find(name);
  return found == layerIndices_.end() ? -1 : found->second;
}

int PreparedDrawing::LayerIndex(std::string_view name, LastLayer& last) const {
  if (!last.Known || name != last.Name) last = {name, LayerIndex(name), true};
  return last.Index;
}

ShownLayers PreparedDrawing::OnlyLayer(std::string_view name) const {
  ShownLayers shown = ownStates_;
  for (LayerShown& layer : shown)
    if (layer == LayerShown::Shown) layer = LayerShown::InBlocksOnly;
  if (const int index = LayerIndex(name); index >= 0) shown[size_t(index)] = LayerShown::Shown;
  return shown;
}

int PreparedDrawing::FindBlock(std::string_view name) const {
  const auto found = blockByName_.find(name);
  return found == blockByName_.end() ? -1 : found->second;
}

int PreparedDrawing::BlockNamedBy(const DxfEntity& entity) const {
  const KindLayout* layout = LayoutOf(entity.KindId);
  if (!layout || layout->BlockNamePosition < 0) return -1;
  std::string spelled;
  const int k = FindBlock(ReadText(entity, size_t(layout->BlockNamePosition), spelled));
  return k >= 0 && paperBlocks_[size_t(k)] ? -1 : k;
}

const PreparedDrawing::LayerLook& PreparedDrawing::LayerLookOf(std::string_view layer) const {
  static const LayerLook kNoLayer;
  const auto found = layerLooks_.find(layer);
  return found == layerLooks_.end() ? kNoLayer : found->second;
}

int16_t PreparedDrawing::LayerColorNumber(std::string_view layer) const { return LayerLookOf(layer).ColorNumber; }

// Every block after the blocks it inserts, depth first with a stack of its
// own, so that a chain of a million nested blocks needs no deep recursion. A
// block met again while its own box is being worked out (it inserts itself)
// adds nothing more.
std::vector<size_t> PreparedDrawing::ComputeBlockBoxes() {
  const auto& blocks = drawing_.Blocks;
  std::vector<char> state(blocks.size(), kNotSeen);
  struct Visit {
    size_t Block, Next;  // the block and the entity to look at next
  };
  std::vector<Visit> stack;
  std::vector<size_t> order;  // each block after those it inserts
  order.reserve(blocks.size());
  for (size_t root = 0; root < blocks.size(); ++root) {
    if (state[root] != kNotSeen) continue;
    state[root] = kInProgress;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      const size_t k = stack.back().Block;
      const auto& entities = blocks[k].Entities;
      size_t& next = stack.back().Next;
      if (next == entities.size()) {
        ComputeBlockFacts(k);
        order.push_back(k);
        state[k] = kDone;
        stack.pop_back();
        continue;
      }
      const int inserted = BlockNamedBy(entities[next++]);
      if (inserted >= 0 && state[size_t(inserted)] == kInProgress) {
        // The blocks of a ring that inserts itself: their boxes cannot hold
        // what their copies of one another draw.
        for (auto visit = stack.rbegin(); visit != stack.rend(); ++visit) {
          unboundedBlocks_[visit->Block] = 1;
          if (visit->Block == size_t(inserted)) break;
        }
      }
      if (inserted >= 0 && state[size_t(inserted)] == kNotSeen) {
        state[size_t(inserted)] = kInProgress;
        stack.push_back({size_t(inserted), 0});
      }
    }
  }
  return order;
}

// Once per load: the fit boxes of the blocks as the drawing leaves its
// layers, and from them the drawing's extents.
void PreparedDrawing::ComputeFitBoxes(int threads) {
  fitBlockBoxes_ = FitBlockBoxes(ownStates_);
  extents_ = FitExtents(ownStates_, fitBlockBoxes_, threads);
}

std::vector<Box> PreparedDrawing::FitBlockBoxes(const ShownLayers& counted) const {
  std::vector<Box> fit(blockBoxes_.size());
  for (const size_t k : blockOrder_) {
    const auto& entities = drawing_.Blocks[k].Entities;
    fit[k] = FitBoxOfList(entities, blockFacts_[k], true, 0, entities.size(), counted, fit);
  }
  return fit;
}

Box PreparedDrawing::FitExtents(const ShownLayers& counted, const std::vector<Box>& blockFit, int threads) const {
  // The top-level entities' box in parts, joined: a box of boxes is the same whatever their order.
  Box extents;
  std::mutex joining;
  RunInParts(drawing_.Entities.size(), threads, [&](size_t from, size_t to) {
    const Box part = FitBoxOfList(drawing_.Entities, entityFacts_, false, from, to, counted, blockFit);
    const std::lock_guard hold(joining);
    extents.Extend(part);
  });
  return extents;
}

Box PreparedDrawing::ExtentsShowing(const ShownLayers& shown) const {
  if (shown == ownStates_) return extents_;
  return FitExtents(shown, FitBlockBoxes(shown), PrepareThreads());
}

// The box of the entities of a list that the layers counted draw, as a
// redraw shows them: at the top level the layers shown, in a block those
// shown there too and layer "0", which is the insertion's. An insertion is
// boxed by its block's box in `blockFit`.
Box PreparedDrawing::FitBoxOfList(const std::vector<DxfEntity>& list, const std::vector<EntityFacts>& facts,
                                  bool inBlock, size_t from, size_t to, const ShownLayers& counted,
                                  const std::vector<Box>& blockFit) const {
  const auto counts = [&](int layer) {
    if (inBlock && layer == layerZero_) return true;
    if (layer < 0 || size_t(layer) >= counted.size()) return false;
    const LayerShown shown = counted[size_t(layer)];
    return shown == LayerShown::Shown || (inBlock && shown == LayerShown::InBlocksOnly);
  };
  Box box;
  for (size_t i = from; i < to; ++i) {
    const EntityFacts& entity = facts[i];
    if (!counts(entity.Layer) || (entity.InsertionLayer >= 0 && !counts(entity.InsertionLayer))) continue;
    if (entity.Block < 0) {
      box.Extend(entity.Bounds);
      continue;
    }
    const BoxFunction bounds = RenderingOf(list[i].KindId).Bounds;
    if (!bounds || (!inBlock && list[i].PaperSpace)) continue;
    Box placed = bounds(*this, {list, i}, {entity.Block, blockFit[size_t(entity.Block)]});
    if (const auto object = ObjectSystemMapping(list[i])) placed = object->Apply(placed);
    box.Extend(placed);
  }
  return box;
}

void PreparedDrawing::ComputeBlockFacts(size_t k) {
  Box box;
  const auto& entities = drawing_.Blocks[k].Entities;
  std::vector<EntityFacts> facts;
  facts.reserve(entities.size());
  for (size_t j = 0; j < entities.size(); ++j) {
    facts.push_back(ListEntityFacts(entities, j, true));
    box.Extend(facts.back().Bounds);
    const int inserted = facts.back().Block;
    if (RenderingOf(entities[j].KindId).Extent == Reach::Unbounded ||
        (inserted >= 0 && unboundedBlocks_[size_t(inserted)]))
      unboundedBlocks_[k] = 1;
  }
  blockBoxes_[k] = box;
  blockFacts_[k] = std::move(facts);
}

Rgb PreparedDrawing::ColorOf(const DxfEntity& entity) const { return ColorOn(entity, LayerLookOf(entity.Layer)); }

Rgb PreparedDrawing::ColorOn(const DxfEntity& entity, const LayerLook& layer) {
  if (entity.Color == 0 || entity.Color == 256) return AciToColor(double(layer.ColorNumber));
  return AciToColor(double(entity.Color));
}

bool PreparedDrawing::HasColorNumber7(const DxfEntity& entity) const {
  return HasColorNumber7On(entity, LayerLookOf(entity.Layer));
}

bool PreparedDrawing::HasColorNumber7On(const DxfEntity& entity, const LayerLook& layer) {
  if (entity.Color == 0 || entity.Color == 256) return layer.ColorNumber == 7;
  return entity.Color == 7;
}

CadLook PreparedDrawing::CadLookOf(const DxfEntity& entity) const { return CadLookOn(entity, LayerLookOf(entity.Layer)); }

int32_t PreparedDrawing::LinetypeIndex(uint32_t key) const {
  const auto found = key == 0 ? linetypeIndices_.end() : linetypeIndices_.find(key);
  return found == linetypeIndices_.end() ? -1 : found->second;
}

int16_t PreparedDrawing::LayerLineweight(int index) const {
  const int16_t weight = index >= 0 && size_t(index) < layerLooksByIndex_.size()
                             ? layerLooksByIndex_[size_t(index)]->Lineweight
                             : kLineweightDefault;
  return weight >= 0 ? weight : drawing_.LineweightDefault;
}

CadLook PreparedDrawing::CadLookOn(const DxfEntity& entity, const LayerLook& layer) const {
  CadLook look;
  switch (entity.Linetype) {
    case LinetypeClass::ByLayer:
      look.Style = layer.Style;
      look.Linetype = layer.Linetype;
      break;
    case LinetypeClass::ByBlock: look.StyleFromInsertion = true; break;
    case LinetypeClass::Named:
      look.Style = entity.CadLineStyle;
      look.Linetype = LinetypeIndex(entity.LinetypeKey);
      break;
  }
  // A true colour wins over the number; a layer off (a negative number) keeps its colour.
  int number = entity.Color;
  if (entity.TrueColor >= 0) {
    look.Color = TrueColorRgb(entity.TrueColor);
    return look;
  }
  if (entity.ColorByBlock) {
    look.Source = ColorSource::Insertion;
    return look;
  }
  if (number == 0 || number == 256) {
    if (layer.TrueColor >= 0) {
      look.Color = TrueColorRgb(layer.TrueColor);
      return look;
    }
    number = std::abs(int(layer.ColorNumber));
  }
  if (number == 7) look.Source = ColorSource::Foreground;
  else look.Color = AciPaletteColor(number);
  return look;
}

EntityFacts PreparedDrawing::ListEntityFacts(const std::vector<DxfEntity>& list, size_t i, bool inBlock) const {
  LastLayer none;
  return ListEntityFacts(list, i, inBlock, none);
}

EntityFacts PreparedDrawing::ListEntityFacts(const std::vector<DxfEntity>& list, size_t i, bool inBlock,
                                             LastLayer& last) const {
  const DxfEntity& e = list[i];
  EntityFacts facts;
  // Every name of the model is indexed: the layer is looked up once.
  facts.Layer = LayerIndex(e.Layer, last);
  const LayerLook& layer = facts.Layer >= 0 ? *layerLooksByIndex_[size_t(facts.Layer)] : LayerLookOf(e.Layer);
  facts.Color = ColorOn(e, layer);
  facts.ColorNumber7 = HasColorNumber7On(e, layer);
  facts.Cad = CadLookOn(e, layer);
  facts.ColorOfInsertion = inBlock && facts.Layer == layerZero_ && (e.Color == 0 || e.Color == 256);
  // Under CAD colours BYBLOCK and a true colour keep their own source.
  if (facts.ColorOfInsertion && !e.ColorByBlock && e.TrueColor < 0) facts.Cad.Source = ColorSource::InsertionLayer;
  facts.Block = BlockNamedBy(e);
  const KindRendering& kind = RenderingOf(e.KindId);
  facts.TextBytes = kind.TextBytesOfTheDrawing
                        ? EntityFacts::kManyTextBytes
                        : uint16_t(std::min<size_t>(TextLineBytes(e), EntityFacts::kManyTextBytes));
  if (const BoxFunction bounds = kind.Bounds) {
    const Box contents = facts.Block >= 0 ? blockBoxes_[size_t(facts.Block)] : Box();
    facts.Bounds = bounds(*this, {list, i}, {facts.Block, contents});
  }
  if (const auto object = ObjectSystemMapping(e)) {
    facts.Bounds = object->Apply(facts.Bounds);
    facts.OwnPlane = true;
  }
  return facts;
}

}  // namespace DXF
