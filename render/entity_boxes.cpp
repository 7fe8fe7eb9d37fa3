// The boxes of lines and dimensions, in the coordinates of the entity's list.

#include <cmath>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

Box LineBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  using namespace LinePositions;
  const DxfEntity& e = place.Entity();
  Box box;
  box.Extend(Number(e, StartX), Number(e, StartY));
  box.Extend(Number(e, EndX), Number(e, EndY));
  return box;
}

// The block's box: a dimension's block is drawn where it stands.
Box DimensionBox(const PreparedDrawing& drawing, const EntityPlace&, const BoxedBlock& block) {
  return BlockBoxFromBase(drawing, block);
}

}  // namespace DXF
