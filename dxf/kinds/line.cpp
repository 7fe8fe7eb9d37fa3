/*
 * Makes the LINE layout from four fixed positions, without repeated groups.
 */
#include "dxf/kinds/line.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout LineKindLayout() { return MakeKindLayout(EntityKind::Line, "LINE", LinePositions::kFixed); }

}  // namespace DXF
