// DIMENSION, ARC_DIMENSION and LARGE_RADIAL_DIMENSION: its block, which holds its lines and texts where they are drawn.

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

constexpr KindRendering kDrawnByItsBlock = {.Bounds = DimensionBox,
                                            .Draw = DrawDimensionEntity,
                                            .SnappedBlockCopies = DimensionBlockCopies,
                                            .BlockIsItsPicture = true};

}  // namespace

extern constinit const KindRendering kDimensionRendering = kDrawnByItsBlock;
extern constinit const KindRendering kArcDimensionRendering = kDrawnByItsBlock;
extern constinit const KindRendering kLargeRadialDimensionRendering = kDrawnByItsBlock;

}  // namespace DXF
