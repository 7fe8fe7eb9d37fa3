/*
 * Makes the MTEXT layout; codes 3 and 1 keep their spaces, as a chunk may end between two words.
 */
#include "dxf/kinds/mtext.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout MTextKindLayout() {
  return KeptWithSpaces(
      KeptAsWritten(InWorldCoordinates(
                        MakeKindLayout(EntityKind::MText, "MTEXT", MTextPositions::kFixed, {MTextPositions::Chunk})),
                    {MTextPositions::Chunk}),
      {MTextPositions::Chunk, 1});
}

}  // namespace DXF
