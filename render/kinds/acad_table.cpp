// ACAD_TABLE: its anonymous block, placed at its insertion point and turned
// to its horizontal direction.

#include <cmath>
#include <functional>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

// A table's block at its insertion point, turned to its horizontal
// direction (none, or one that is no number, leaves it unturned).
Mapping TableMapping(const DxfEntity& table) {
  using namespace AcadTablePositions;
  double x = 0, y = 0, dx = 1, dy = 0;
  ReadNumber(table, X, x);
  ReadNumber(table, Y, y);
  ReadNumber(table, DirectionX, dx);
  ReadNumber(table, DirectionY, dy);
  const double turn = std::isfinite(dx) && std::isfinite(dy) && (dx != 0 || dy != 0) ? std::atan2(dy, dx) : 0;
  return Mapping(x, y, 1, 1, turn);
}

Box AcadTableBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block) {
  return TableMapping(place.Entity()).Apply(BlockBoxFromBase(drawing, block));
}

void DrawAcadTableEntity(const DrawContext& context, const EntityPlace& place) {
  (void)context.Blocks.PaintBlock(context.Block, context.Map.After(TableMapping(place.Entity())));
}

// The one copy of its block, as it is drawn.
void AcadTableBlockCopies(const DxfEntity& table, const Mapping& placed,
                          const std::function<bool(const Mapping&)>& copy) {
  (void)copy(placed.After(TableMapping(table)));
}

}  // namespace

extern constinit const KindRendering kAcadTableRendering = {.Bounds = AcadTableBox,
                                                            .Draw = DrawAcadTableEntity,
                                                            .SnappedBlockCopies = AcadTableBlockCopies,
                                                            .BlockIsItsPicture = true};

}  // namespace DXF
