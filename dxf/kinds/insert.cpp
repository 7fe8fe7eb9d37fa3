/*
 * Makes the INSERT layout without repeated groups, passing BlockName's index apart and marking
 * INSERT as owner.
 */
#include "dxf/kinds/insert.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout InsertKindLayout() {
  return InAttributeRole(
      MakeKindLayout(EntityKind::Insert, "INSERT", InsertPositions::kFixed, {}, int(InsertPositions::BlockName)),
      AttributeRole::Owner);
}

}  // namespace DXF
