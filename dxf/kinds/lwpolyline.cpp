/*
 * Makes the LWPOLYLINE layout: fixed terms held once, five repeated codes for the vertices.
 */
#include "dxf/kinds/lwpolyline.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout LwPolylineKindLayout() {
  return MakeKindLayout(EntityKind::LwPolyline, "LWPOLYLINE", LwPolylinePositions::kFixed, {10, 20, 40, 41, 42});
}

}  // namespace DXF
