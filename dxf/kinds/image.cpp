/*
 * Gives IMAGE and WIPEOUT one layout in world coordinates, with the clip vertices as repeated
 * groups.
 */
#include "dxf/kinds/image.h"

#include "dxf/entity_kind.h"

namespace DXF {

namespace {

KindLayout FramedPictureLayout(EntityKind kind, std::string_view keyword) {
  using namespace ImagePositions;
  // The code to keep as written is looked up in the position table, giving 340.
  return KeptAsWritten(InWorldCoordinates(MakeKindLayout(kind, keyword, kFixed, {BoundaryX, BoundaryY})),
                       {kFixed[Definition].Code});
}

}  // namespace

KindLayout ImageKindLayout() { return FramedPictureLayout(EntityKind::Image, "IMAGE"); }

KindLayout WipeoutKindLayout() { return FramedPictureLayout(EntityKind::Wipeout, "WIPEOUT"); }

}  // namespace DXF
