/*
 * Lays out ARC from its fixed positions alone, without repeated codes.
 */
#include "dxf/kinds/arc.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout ArcKindLayout() { return MakeKindLayout(EntityKind::Arc, "ARC", ArcPositions::kFixed); }

}  // namespace DXF
