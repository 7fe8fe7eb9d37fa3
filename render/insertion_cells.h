#pragma once

// The cells of a multiple insertion (an INSERT with columns and rows, a
// MINSERT): each a copy of the first, moved by whole steps in the
// insertion's list. Its block and its attributes are drawn in every one.

#include <functional>

#include "dxf/drawing_model.h"
#include "render/entity_rendering.h"
#include "render/geometry.h"

namespace DXF {

// Calls `cell` with the offset from the first cell (in the insertion's list)
// of each cell whose copy of `firstCell` (its box in drawing coordinates,
// under `map`) meets `visible`, row by row, until it returns false; each row
// costs `budget` a call of its own, so that one whose cells all lie out of
// view ends a redraw that may draw no more too. False once stopped.
bool ForEachCellInView(const DxfEntity& insert, const Mapping& map, const Box& firstCell, const Box& visible,
                       BlockPainter& budget, const std::function<bool(Point offset)>& cell);
// `firstCell` (a box in the insertion's list) copied to every cell.
Box EveryCellBox(const DxfEntity& insert, const Box& firstCell);

}  // namespace DXF
