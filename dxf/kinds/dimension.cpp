#include "dxf/kinds/dimension.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout DimensionKindLayout() {
  return MakeKindLayout(EntityKind::Dimension, "DIMENSION", DimensionPositions::kFixed, {},
                        int(DimensionPositions::BlockName));
}

}  // namespace DXF
