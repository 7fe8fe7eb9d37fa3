/*
 * Makes the SOLID and TRACE layouts, which differ in kind and name but share their positions.
 */
#include "dxf/kinds/solid.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout SolidKindLayout() { return MakeKindLayout(EntityKind::Solid, "SOLID", SolidPositions::kFixed); }

KindLayout TraceKindLayout() { return MakeKindLayout(EntityKind::Trace, "TRACE", SolidPositions::kFixed); }

}  // namespace DXF
