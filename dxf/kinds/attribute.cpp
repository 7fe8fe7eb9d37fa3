/*
 * Builds the ATTRIB and ATTDEF layouts from one shared table of positions, which differ in role
 * and prompt.
 */
#include "dxf/kinds/attribute.h"

#include <array>

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout AttribKindLayout() {
  // An attribute has no prompt: its position stays empty.
  std::array<FixedPosition, AttributePositions::kCount> positions = AttributePositions::kFixed;
  // Changes only the local copy, so ATTDEF still takes its prompt from group 3.
  positions[AttributePositions::Prompt].Code = -1;
  return InAttributeRole(MakeKindLayout(EntityKind::Attrib, "ATTRIB", positions), AttributeRole::Attribute);
}

KindLayout AttDefKindLayout() {
  return KeptAsWritten(MakeKindLayout(EntityKind::AttDef, "ATTDEF", AttributePositions::kFixed),
                       {AttributePositions::kFixed[AttributePositions::Prompt].Code});
}

}  // namespace DXF
