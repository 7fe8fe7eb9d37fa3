#include "dxf/kinds/insert.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout InsertKindLayout() {
  return MakeKindLayout(EntityKind::Insert, "INSERT", InsertPositions::kFixed, {}, int(InsertPositions::BlockName));
}

}  // namespace DXF
