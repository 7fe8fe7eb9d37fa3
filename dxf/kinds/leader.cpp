/*
 * Makes the LEADER layout, with 10 and 20 repeated for the vertices.
 */
#include "dxf/kinds/leader.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout LeaderKindLayout() {
  return InWorldCoordinates(MakeKindLayout(EntityKind::Leader, "LEADER", LeaderPositions::kFixed, {10, 20}));
}

}  // namespace DXF
