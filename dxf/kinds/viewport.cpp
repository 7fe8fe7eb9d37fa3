#include "dxf/kinds/viewport.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout ViewportKindLayout() {
  using namespace ViewportPositions;
  return KeptAsWritten(InWorldCoordinates(MakeKindLayout(EntityKind::Viewport, "VIEWPORT", kFixed, {FrozenLayer})),
                       {kFixed[ClipBoundary].Code, FrozenLayer});
}

}  // namespace DXF
