/*
 * Lays out ELLIPSE from its fixed positions, marked as world coordinates.
 */
#include "dxf/kinds/ellipse.h"

#include "dxf/entity_kind.h"

namespace DXF {

KindLayout EllipseKindLayout() {
  return InWorldCoordinates(MakeKindLayout(EntityKind::Ellipse, "ELLIPSE", EllipsePositions::kFixed));
}

}  // namespace DXF
