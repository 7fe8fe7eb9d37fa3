// DIMENSION: its block, which holds its lines and texts where they are drawn.

#include <functional>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

Box DimensionBox(const PreparedDrawing& drawing, const EntityPlace&, const BoxedBlock& block) {
  return BlockBoxFromBase(drawing, block);
}

void DrawDimensionEntity(const DrawContext& context, const EntityPlace&) {
  context.Blocks.PaintBlock(context.Block, context.Map);
}

// The one copy of its block, where the dimension stands.
void DimensionBlockCopies(const DxfEntity&, const Mapping& placed, const std::function<bool(const Mapping&)>& copy) {
  (void)copy(placed);
}

}  // namespace

extern constinit const KindRendering kDimensionRendering = {
    .Bounds = DimensionBox,
    .Draw = DrawDimensionEntity,
    .SnappedBlockCopies = DimensionBlockCopies,
    .BlockIsItsPicture = true};

}  // namespace DXF
