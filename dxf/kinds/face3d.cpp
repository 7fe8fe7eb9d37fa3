/*
 * Lays out 3DFACE from its fixed positions alone, without repeated codes.
 */
#include "dxf/kinds/face3d.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout Face3DKindLayout() { return MakeKindLayout(EntityKind::Face3D, "3DFACE", Face3DPositions::kFixed); }

}  // namespace DXF
