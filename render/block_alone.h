#pragma once

#include <cstddef>

#include "dxf/drawing_model.h"

namespace DXF {

class PreparedDrawing;

// A drawing of block k of `whole` alone, as a block library is looked
// through: the block's entities are its model space, in the block's own
// coordinates, and its base point is marked by a cross of two red lines on
// layer "0", each a twentieth of the larger side of the box that holds the
// block and that point. Every block and text style stays, for what the block
// inserts and writes; the load report stays behind. Memory that runs out
// throws std::bad_alloc.
DxfDrawing BlockAloneDrawing(const PreparedDrawing& whole, size_t k);

}  // namespace DXF
