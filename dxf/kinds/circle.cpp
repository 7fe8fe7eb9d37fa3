/*
 * Lays out CIRCLE from its fixed positions alone, without repeated codes.
 */
#include "dxf/kinds/circle.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout CircleKindLayout() { return MakeKindLayout(EntityKind::Circle, "CIRCLE", CirclePositions::kFixed); }

}  // namespace DXF
