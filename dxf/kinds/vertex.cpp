#include "dxf/kinds/vertex.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout VertexKindLayout() { return MakeKindLayout(EntityKind::Vertex, "VERTEX", VertexPositions::kFixed); }

}  // namespace DXF
