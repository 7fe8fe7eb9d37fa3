/*
 * Makes the POINT layout, its position taken in world coordinates.
 */
#include "dxf/kinds/point.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout PointKindLayout() {
  return InWorldCoordinates(MakeKindLayout(EntityKind::Point, "POINT", PointPositions::kFixed));
}

}  // namespace DXF
