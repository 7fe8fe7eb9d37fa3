#pragma once

// IMAGE and WIPEOUT, in world coordinates: the insertion point (the outer
// corner of the image's bottom-left pixel), the vectors of one pixel along a
// row and up a column, the size in pixels (1 unless given), the display
// flags, the clipping state, the clip boundary's type and the handle of the
// IMAGEDEF (340, kept as written where it is no plain number). The clip
// boundary's vertices follow as repeated groups 14 and 24, in pixel
// coordinates with (-0.5, -0.5) the outer corner of the top-left pixel and
// y running down; a WIPEOUT's boundary is what it covers.

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

#define PELLORIN_IMAGE_POSITIONS(P) \
  P(X, 10)                          \
  P(Y, 20)                          \
  P(PixelAlongX, 11)                \
  P(PixelAlongY, 21)                \
  P(PixelUpX, 12)                   \
  P(PixelUpY, 22)                   \
  P(Width, 13, 1)                   \
  P(Height, 23, 1)                  \
  P(Flags, 70)                      \
  P(Clipping, 280)                  \
  P(BoundaryType, 71)               \
  P(Definition, 340)
PELLORIN_DECLARE_POSITIONS(ImagePositions, PELLORIN_IMAGE_POSITIONS)
namespace ImagePositions {
inline constexpr int BoundaryX = 14, BoundaryY = 24;
inline constexpr int RectangleBoundary = 1;  // of the boundary type: two opposite corners; 2 is a polygon
}

KindLayout ImageKindLayout();
KindLayout WipeoutKindLayout();

}  // namespace DXF
