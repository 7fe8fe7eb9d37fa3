#pragma once

// The attributes of an insertion: the ATTRIB records that follow an INSERT
// in its list (the file closes them with a SEQEND, which is not kept). Each
// is a line of text of its own, placed in the coordinates of the INSERT's
// list, not in those of the block.

#include <cstddef>
#include <span>

#include "dxf/drawing_model.h"

namespace DXF {

// How many attributes follow the entity at `index`: those of an INSERT, 0
// for every other entity.
size_t AttributeCountAfter(std::span<const DxfEntity> list, size_t index);

// Drops, from the drawing's entities and from every block's, the ATTRIB
// records that follow no INSERT, which belong to nothing that is drawn, and
// counts them in the drawing's SkippedKinds. A long list is looked through
// in shares on `threads` threads first, as it nearly always holds none.
void DropStrayAttributes(DxfDrawing& drawing, int threads = 1);

}  // namespace DXF
