#include "view/snapping.h"

#include <algorithm>
#include <cmath>

#include "render/entity_rendering.h"

namespace DXF {

namespace {

// Grids finer than this many cells a side cost more memory than they save time.
constexpr long kMostCellsASide = 1024;

// Snap points as they are found, where each lies and what kind it is in
// lists of their own: a point of 17 bytes, not 24 with its padding. The
// grid of a large drawing holds millions, and its first list all of them too.
struct FoundPoints {
  std::vector<Point> At;
  std::vector<SnapKind> Kinds;
};

// The snap points of the entities of a list placed by a mapping, and of
// the blocks they insert, one level deeper each; those that are not finite
// are left out.
class SnapWalk {
 public:
  SnapWalk(const PreparedDrawing& drawing, FoundPoints& points) : drawing_(drawing), points_(points) {}

  void TopLevel() {
    const std::vector<DxfEntity>& entities = drawing_.Model().Entities;
    for (size_t i = 0; i < entities.size(); ++i) Entity(entities[i], drawing_.Facts(i).Block, Mapping(), 0);
  }

 private:
  void Entity(const DxfEntity& entity, int block, const Mapping& mapping, int depth) {
    if (const BlockCopiesFunction copies = RenderingOf(entity.KindId).SnappedBlockCopies) {
      const std::optional<Mapping> object = ObjectSystemMapping(entity);
      return copies(entity, object ? mapping.After(*object) : mapping,
                    [&](const Mapping& copy) { return Block(block, copy, depth); });
    }
    own_.clear();
    AppendSnapPoints(entity, own_);
    for (const SnapPoint& p : own_) {
      const Point at = mapping.Apply(p.At.X, p.At.Y);
      if (!IsFinite(at)) continue;
      points_.At.push_back(at);
      points_.Kinds.push_back(p.Kind);
    }
    if (depth > 0) visitsLeft_ -= int64_t(own_.size());  // what blocks add costs as much as it takes
  }

  // False once the budget is spent.
  bool Block(int k, const Mapping& placed, int depth) {
    if (visitsLeft_-- <= 0) return false;
    if (k < 0 || depth >= kDeepestNesting || !drawing_.InModelSpace(size_t(k))) return true;
    const DxfBlock& block = drawing_.Model().Blocks[size_t(k)];
    const Mapping mapping = placed.After(FromBlockBase(block));
    for (size_t j = 0; j < block.Entities.size(); ++j) {
      if (visitsLeft_-- <= 0) return false;
      Entity(block.Entities[j], drawing_.BlockFacts(size_t(k), j).Block, mapping, depth + 1);
    }
    return visitsLeft_ > 0;
  }

  const PreparedDrawing& drawing_;
  FoundPoints& points_;
  std::vector<SnapPoint> own_;  // of the entity at hand, in its list's coordinates
  int64_t visitsLeft_ = kMostBlockVisits;
};

}  // namespace

void AppendSnapPoints(const DxfEntity& entity, std::vector<SnapPoint>& points) {
  const SnapFunction snaps = RenderingOf(entity.KindId).Snaps;
  if (!snaps) return;
  const size_t first = points.size();
  snaps(entity, points);
  if (const std::optional<Mapping> object = ObjectSystemMapping(entity))
    for (size_t i = first; i < points.size(); ++i) points[i].At = object->Apply(points[i].At.X, points[i].At.Y);
}


SnapGrid::SnapGrid(const PreparedDrawing& drawing) {
  FoundPoints found;
  SnapWalk(drawing, found).TopLevel();
  if (found.At.empty()) return;

  Box box;
  for (const Point& p : found.At) box.Extend(p.X, p.Y);
  const double span = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY);
  const long side = std::clamp(long(std::ceil(std::sqrt(double(found.At.size())))), 1L, kMostCellsASide);
  left_ = box.MinX, bottom_ = box.MinY;
  cellSize_ = span > 0 && std::isfinite(span) ? span / double(side) : 1;
  columns_ = std::min(side, CellColumn(box.MaxX) + 1);
  rows_ = std::min(side, CellRow(box.MaxY) + 1);

  // A counting sort by cell.
  const auto cellOf = [this](const Point& p) {
    return size_t(std::min(CellRow(p.Y), rows_ - 1) * columns_ + std::min(CellColumn(p.X), columns_ - 1));
  };
  cellStarts_.assign(size_t(columns_ * rows_) + 1, 0);
  for (const Point& p : found.At) ++cellStarts_[cellOf(p) + 1];
  for (size_t c = 1; c < cellStarts_.size(); ++c) cellStarts_[c] += cellStarts_[c - 1];
  std::vector<uint32_t> next(cellStarts_.begin(), cellStarts_.end() - 1);
  points_.resize(found.At.size());
  kinds_.resize(found.At.size());
  for (size_t k = 0; k < found.At.size(); ++k) {
    const uint32_t to = next[cellOf(found.At[k])]++;
    points_[to] = found.At[k];
    kinds_[to] = found.Kinds[k];
  }
}

long SnapGrid::CellColumn(double x) const {
  const double column = std::floor((x - left_) / cellSize_);
  return long(std::clamp(column, 0.0, double(kMostCellsASide)));
}

long SnapGrid::CellRow(double y) const {
  const double row = std::floor((y - bottom_) / cellSize_);
  return long(std::clamp(row, 0.0, double(kMostCellsASide)));
}

std::optional<SnapPoint> SnapGrid::Nearest(Point at, double radius) const {
  if (points_.empty() || !(radius >= 0) || !std::isfinite(radius) || !std::isfinite(at.X) || !std::isfinite(at.Y))
    return std::nullopt;
  const long firstColumn = CellColumn(at.X - radius), lastColumn = std::min(CellColumn(at.X + radius), columns_ - 1);
  const long firstRow = CellRow(at.Y - radius), lastRow = std::min(CellRow(at.Y + radius), rows_ - 1);
  if (firstColumn > lastColumn || firstRow > lastRow) return std::nullopt;  // beyond the grid's far side
  std::optional<size_t> best;
  double bestSquared = radius * radius;
  for (long row = firstRow; row <= lastRow; ++row) {
    const size_t rowStart = size_t(row * columns_);
    for (size_t k = cellStarts_[rowStart + size_t(firstColumn)]; k < cellStarts_[rowStart + size_t(lastColumn) + 1];
         ++k) {
      const double dx = points_[k].X - at.X, dy = points_[k].Y - at.Y;
      const double squared = dx * dx + dy * dy;
      if (squared <= bestSquared) bestSquared = squared, best = k;
    }
  }
  if (!best) return std::nullopt;
  return SnapPoint{points_[*best], kinds_[*best]};
}

}  // namespace DXF
