/*
 * Makes the POLYLINE layout from fixed positions only, without repeated groups.
 */
#include "dxf/kinds/polyline.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout PolylineKindLayout() { return MakeKindLayout(EntityKind::Polyline, "POLYLINE", PolylinePositions::kFixed); }

}  // namespace DXF
