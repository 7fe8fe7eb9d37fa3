/*
 * Gives three dimension kinds one common layout, differing only in kind and keyword.
 */
#include "dxf/kinds/dimension.h"

#include "dxf/entity_kind.h"

namespace DXF {

namespace {

KindLayout DimensionLayout(EntityKind kind, std::string_view keyword) {
  // No codes repeat here, so the block name is a fixed position, unlike ACAD_TABLE's, which is the
  // first repeated group.
  return MakeKindLayout(kind, keyword, DimensionPositions::kFixed, {}, int(DimensionPositions::BlockName));
}

}  // namespace

KindLayout DimensionKindLayout() { return DimensionLayout(EntityKind::Dimension, "DIMENSION"); }

// Its arc's points (13 to 16) are in its block already.
KindLayout ArcDimensionKindLayout() { return DimensionLayout(EntityKind::ArcDimension, "ARC_DIMENSION"); }

KindLayout LargeRadialDimensionKindLayout() {
  return DimensionLayout(EntityKind::LargeRadialDimension, "LARGE_RADIAL_DIMENSION");
}

}  // namespace DXF
