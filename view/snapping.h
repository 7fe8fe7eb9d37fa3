#pragma once

// The points a measurement snaps to: the end and mid points of lines and
// arcs, the centres of arcs and circles and the vertices of polylines, of the
// drawing's top-level entities and of what its insertions draw, in drawing
// coordinates (y up). No Qt.

#include <cstdint>
#include <optional>
#include <vector>

#include "render/entity_rendering.h"
#include "render/geometry.h"
#include "render/prepared_drawing.h"

namespace DXF {

// SnapKind and SnapPoint are render/entity_rendering.h's: each kind lists
// its own points (KindRendering::Snaps).

// Every snap point of a drawing bucketed into a grid over its extents, built
// once per load (those of blocks, inserted by INSERT, MINSERT and DIMENSION,
// placed as each copy draws them, up to a budget of kMostBlockVisits), so that a pick looks at the few cells around it whatever the
// size of the drawing. The grid holds points rather than entity boxes: a long
// line would cross many cells while its three snap points lie in three.
class SnapGrid {
 public:
  SnapGrid() = default;
  explicit SnapGrid(const PreparedDrawing& drawing);

  // The snap point nearest to `at` within `radius` drawing units; nothing
  // when no point is that close.
  [[nodiscard]] std::optional<SnapPoint> Nearest(Point at, double radius) const;
  size_t PointCount() const { return points_.size(); }

 private:
  long CellColumn(double x) const;
  long CellRow(double y) const;

  // Ordered by cell, file order within a cell: where each point lies, and
  // its kind, in lists of their own, 17 bytes a point where one list of
  // both would pad each to 24.
  std::vector<Point> points_;
  std::vector<SnapKind> kinds_;
  std::vector<uint32_t> cellStarts_;   // points of cell c: [cellStarts_[c], cellStarts_[c + 1])
  double left_ = 0, bottom_ = 0, cellSize_ = 1;
  long columns_ = 0, rows_ = 0;
};

// How many entities of blocks, copies of blocks and snap points of blocks
// the snap points of a drawing take at most: blocks that insert one another
// can ask for more copies than memory holds.
inline constexpr int64_t kMostBlockVisits = 2'000'000;

// The snap points of one entity in its own list's coordinates (its object
// coordinate system taken into them), as its kind lists them, appended to
// `points`; nothing for a kind without any or an entity whose values are not
// numbers.
void AppendSnapPoints(const DxfEntity& entity, std::vector<SnapPoint>& points);

}  // namespace DXF
