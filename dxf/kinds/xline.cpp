#include "dxf/kinds/xline.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout XLineKindLayout() { return MakeKindLayout(EntityKind::XLine, "XLINE", XLinePositions::kFixed); }

KindLayout RayKindLayout() { return MakeKindLayout(EntityKind::Ray, "RAY", XLinePositions::kFixed); }

}  // namespace DXF
