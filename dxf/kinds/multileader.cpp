#include "dxf/kinds/multileader.h"

#include <span>

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout MultiLeaderKindLayout() {
  using namespace MultiLeaderPositions;
  // Its groups mean different terms by the section they stand in: all are
  // kept in file order. The sections' markers and the handle of its line
  // type (341) stand as written.
  const KindLayout layout = InWorldCoordinates(
      MakeKindLayout(EntityKind::MultiLeader, "MULTILEADER", std::span<const FixedPosition>(),
                     {10, 20, 11, 21, 12, 22, 13, 23, 15, 25, 16, 26, 40, 41, 42, 43, 45, 46, 90, 91, 140, 170, 171,
                      291, 296, ContextOpen, ContextClose, LeaderOpen, LeaderClose, TextOrLineOpen, LineClose, 341}));
  return AlsoCalled(
      KeptAsWritten(layout, {ContextOpen, ContextClose, LeaderOpen, LeaderClose, TextOrLineOpen, LineClose, 341}),
      "MLEADER");
}

}  // namespace DXF
