#pragma once

// The blocks of a drawing as a list to choose from: what a block library
// holds, which has nothing in its model space.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

namespace DXF {

struct BlockSummary {
  std::string Name;
  size_t Index = 0;         // in DxfDrawing::Blocks
  int64_t Entities = 0;     // the entities it holds, as CountEntities counts them
  int64_t Insertions = 0;   // INSERTs of it in the model space and in blocks (its own included)
  bool External = false;    // an external reference
  bool Anonymous = false;   // IsAnonymousBlock
};

// Whether a block is one that CAD programs make and name themselves: of a
// dimension (*D..), an anonymous group (*U..), the model space or a layout
// sheet, also within a reference ("PLAN|*D3"); or a placeholder without a name.
bool IsAnonymousBlock(std::string_view name);

enum class AnonymousBlocks { LeftOut, Listed };

// Every block, or every one but the anonymous ones, by name in the order of
// their definitions; of two definitions of one name the first, which
// insertions draw. Never a placeholder without a name.
std::vector<BlockSummary> ListBlocks(const DxfDrawing& drawing, AnonymousBlocks anonymous = AnonymousBlocks::LeftOut);

// Whether no entity lies in the model space: no top-level entity off the layout sheets.
bool ModelSpaceEmpty(const DxfDrawing& drawing);

}  // namespace DXF
