#include "dxf/kinds/text.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout TextKindLayout() { return MakeKindLayout(EntityKind::Text, "TEXT", TextPositions::kFixed); }

}  // namespace DXF
