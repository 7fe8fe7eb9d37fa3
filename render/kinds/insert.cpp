// INSERT: one copy of its block, or a grid of copies (a multiple insertion,
// MINSERT), each placed by its base point; the copies' snap points count.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "render/entity_rendering.h"
#include "render/insertion_cells.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

// More cells than a redraw can draw (BlockPainter stops far sooner); the
// limit only keeps the count a whole number.
constexpr double kMostCellsAlong = 1e9;

// The columns and rows of a multiple insertion, and the step from one to the
// next in the insertion's list: the spacings turned with the insertion, not
// scaled by it.
struct CellGrid {
  int64_t Columns = 1, Rows = 1;
  Point ColumnStep, RowStep;

  Point Offset(int64_t column, int64_t row) const {
    const double c = double(column), r = double(row);
    return {c * ColumnStep.X + r * RowStep.X, c * ColumnStep.Y + r * RowStep.Y};
  }
};

double NumberOr(const DxfEntity& entity, size_t position, double fallback) {
  const double number = FixedNumber(entity, position).value_or(fallback);
  return std::isfinite(number) ? number : fallback;
}

// A count below 1 counts as 1. Copies that would all fall in one place (no
// spacing), or whose far end lies beyond the doubles, are one copy.
int64_t CellCount(double count, double spacing) {
  if (!(count >= 2) || spacing == 0) return 1;
  count = std::floor(std::min(count, kMostCellsAlong));
  return std::isfinite((count - 1) * spacing) ? int64_t(count) : 1;
}

CellGrid GridOf(const DxfEntity& insert) {
  using namespace InsertPositions;
  const double columnSpacing = NumberOr(insert, ColumnSpacing, 0), rowSpacing = NumberOr(insert, RowSpacing, 0);
  CellGrid grid;
  grid.Columns = CellCount(NumberOr(insert, Columns, 1), columnSpacing);
  grid.Rows = CellCount(NumberOr(insert, Rows, 1), rowSpacing);
  if (grid.Columns == 1 && grid.Rows == 1) return grid;  // one copy, which no step moves
  const double turn = DegreesToRadians(NumberOr(insert, Rotation, 0));
  const double c = std::cos(turn), s = std::sin(turn);
  grid.ColumnStep = {columnSpacing * c, columnSpacing * s};
  grid.RowStep = {-rowSpacing * s, rowSpacing * c};
  return grid;
}

Box Shifted(const Box& box, Point offset) {
  Box shifted;
  shifted.Extend(box.MinX + offset.X, box.MinY + offset.Y);
  shifted.Extend(box.MaxX + offset.X, box.MaxY + offset.Y);
  return shifted;
}

// The indices First..Last; empty when First > Last.
struct IndexRange {
  int64_t First = 0, Last = -1;
};

IndexRange Intersection(IndexRange a, IndexRange b) { return {std::max(a.First, b.First), std::min(a.Last, b.Last)}; }

// The i in 0..count-1 for which low + i step .. high + i step overlaps
// viewLow..viewHigh; empty when the bounds come to no number (infinite ends
// that cancel).
IndexRange StepsInView(double low, double high, double step, double viewLow, double viewHigh, int64_t count) {
  double first = 0, last = double(count - 1);
  if (step == 0) {
    if (!(low <= viewHigh && high >= viewLow)) return {};
  } else {
    const double a = (viewLow - high) / step, b = (viewHigh - low) / step;
    if (std::isnan(a) || std::isnan(b)) return {};
    first = std::max(first, std::ceil(std::min(a, b)));
    last = std::min(last, std::floor(std::max(a, b)));
  }
  if (!(first <= last)) return {};
  return {int64_t(first), int64_t(last)};
}

// The rows whose band, the first cell's box swept along the row, meets the view.
IndexRange RowsInView(const Box& firstCell, Point column, Point row, const CellGrid& grid, const Box& visible) {
  if (firstCell.Empty()) return {};
  const Point rowEnd = {double(grid.Columns - 1) * column.X, double(grid.Columns - 1) * column.Y};
  const Box band = {firstCell.MinX + std::min(0.0, rowEnd.X), firstCell.MinY + std::min(0.0, rowEnd.Y),
                    firstCell.MaxX + std::max(0.0, rowEnd.X), firstCell.MaxY + std::max(0.0, rowEnd.Y)};
  return Intersection(StepsInView(band.MinX, band.MaxX, row.X, visible.MinX, visible.MaxX, grid.Rows),
                      StepsInView(band.MinY, band.MaxY, row.Y, visible.MinY, visible.MaxY, grid.Rows));
}

// The mapping of an INSERT's block into the INSERT's list: scale (a scale of
// 0 counts as 1), turn, offset to the insertion point. The block's base point
// is the painter's to place (BlockPainter::PaintBlock); this is the mapping
// of the first cell of a multiple insertion.
Mapping InsertionMapping(const DxfEntity& insert) {
  using namespace InsertPositions;
  double x = 0, y = 0, sx = 0, sy = 0, rotation = 0;
  ReadNumber(insert, X, x);
  ReadNumber(insert, Y, y);
  ReadNumber(insert, ScaleX, sx);
  ReadNumber(insert, ScaleY, sy);
  ReadNumber(insert, Rotation, rotation);
  if (sx == 0) sx = 1;
  if (sy == 0) sy = 1;
  return Mapping(x, y, sx, sy, DegreesToRadians(rotation));
}

// Each cell of an insertion (one for a plain INSERT), row by row, as
// InsertionMapping gives the first, placed by `placed`.
void ForEachInsertionCell(const DxfEntity& insert, const Mapping& placed,
                          const std::function<bool(const Mapping& copy)>& copy) {
  const Mapping first = InsertionMapping(insert);
  const CellGrid grid = GridOf(insert);
  for (int64_t r = 0; r < grid.Rows; ++r) {
    for (int64_t c = 0; c < grid.Columns; ++c) {
      const Point offset = grid.Offset(c, r);
      if (!copy(placed.After(Mapping::Translation(offset.X, offset.Y).After(first)))) return;
    }
  }
}

// The first cell's box moved to the grid's corner cells: every other cell
// lies between them, so the grid is never walked.
Box InsertBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block) {
  return EveryCellBox(place.Entity(), InsertionMapping(place.Entity()).Apply(BlockBoxFromBase(drawing, block)));
}

// The cells in view, row by row, until the painter says the redraw may draw
// no more: a grid of millions of cells of which a few show costs those few.
void DrawInsertEntity(const DrawContext& context, const EntityPlace& place) {
  const Mapping first = InsertionMapping(place.Entity());
  const Box firstCell = context.Map.After(first).Apply(context.Blocks.PlacedBlockBox(context.Block));
  ForEachCellInView(place.Entity(), context.Map, firstCell, context.Visible, context.Blocks, [&](Point offset) {
    return context.Blocks.PaintBlock(context.Block, context.Map.After(Mapping::Translation(offset.X, offset.Y).After(first)));
  });
}

void InsertFacts(const PreparedDrawing&, const EntityPlace& place, std::vector<GeometryFact>& facts) {
  using namespace InsertPositions;
  const DxfEntity& e = place.Entity();
  std::string spelled;
  facts.push_back({"Block", FactKind::Text, 0, 0, std::string(ReadText(e, BlockName, spelled))});
  facts.push_back({"Insertion point", FactKind::Point, Number(e, X), Number(e, Y)});
  facts.push_back({"Scale x", FactKind::Count, NumberOr(e, ScaleX, 1)});
  facts.push_back({"Scale y", FactKind::Count, NumberOr(e, ScaleY, 1)});
  facts.push_back({"Rotation", FactKind::Angle, NumberOr(e, Rotation, 0)});
  const CellGrid grid = GridOf(e);
  if (grid.Columns > 1 || grid.Rows > 1)
    facts.push_back({"Copies", FactKind::Text, 0, 0, std::to_string(grid.Columns) + " × " + std::to_string(grid.Rows)});
}

}  // namespace

bool ForEachCellInView(const DxfEntity& insert, const Mapping& map, const Box& firstCell, const Box& visible,
                       BlockPainter& budget, const std::function<bool(Point offset)>& cell) {
  const CellGrid grid = GridOf(insert);
  // In drawing coordinates the cells are the first one moved by whole steps.
  const Point column = map.ApplyToVector(grid.ColumnStep.X, grid.ColumnStep.Y);
  const Point row = map.ApplyToVector(grid.RowStep.X, grid.RowStep.Y);
  const auto [firstRow, lastRow] = RowsInView(firstCell, column, row, grid, visible);
  for (int64_t r = firstRow; r <= lastRow; ++r) {
    // A row costs a call of its own, so that the rows of a sheared grid
    // whose bands meet the view but no cell of them does end too.
    if (!budget.PaintBlock(-1, map)) return false;
    const Box rowStart = Shifted(firstCell, {double(r) * row.X, double(r) * row.Y});
    const IndexRange columns = Intersection(
        StepsInView(rowStart.MinX, rowStart.MaxX, column.X, visible.MinX, visible.MaxX, grid.Columns),
        StepsInView(rowStart.MinY, rowStart.MaxY, column.Y, visible.MinY, visible.MaxY, grid.Columns));
    for (int64_t c = columns.First; c <= columns.Last; ++c)
      if (!cell(grid.Offset(c, r))) return false;
  }
  return true;
}

Box EveryCellBox(const DxfEntity& insert, const Box& firstCell) {
  if (firstCell.Empty()) return firstCell;
  const CellGrid grid = GridOf(insert);
  Box box;
  for (const int64_t column : {int64_t(0), grid.Columns - 1})
    for (const int64_t row : {int64_t(0), grid.Rows - 1}) box.Extend(Shifted(firstCell, grid.Offset(column, row)));
  return box;
}

extern constinit const KindRendering kInsertRendering = {.Bounds = InsertBox,
                                                         .Draw = DrawInsertEntity,
                                                         .SnappedBlockCopies = ForEachInsertionCell,
                                                         .GeometryFacts = InsertFacts};

}  // namespace DXF
