#pragma once

// VIEWPORT: a window of a layout sheet onto the model space, in the paper
// coordinates of the sheet it lies on: its centre and size on the paper, its
// status (68: 0 or less off; otherwise on) and id (69: 1 is the sheet's own
// view, which shows no model space), the view's centre in display
// coordinates (12, 22) about the target (17, 27), the view's height in model
// units (45), its twist in degrees (51), its view direction (16, 26, 36; only
// a view from above is drawn), its flags (90: kClippedByBoundary clips to the
// boundary entity whose handle 340 gives) and, as repeated groups 341, the
// handles of the layers frozen in it, kept as written.

#include <cstdint>
#include <optional>
#include <string>

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;
struct DxfEntity;

#define PELLORIN_VIEWPORT_POSITIONS(P) \
  P(CentreX, 10)                       \
  P(CentreY, 20)                       \
  P(Width, 40)                         \
  P(Height, 41)                        \
  P(Status, 68, 1)                     \
  P(Id, 69)                            \
  P(ViewCentreX, 12)                   \
  P(ViewCentreY, 22)                   \
  P(TargetX, 17)                       \
  P(TargetY, 27)                       \
  P(ViewHeight, 45)                    \
  P(Twist, 51)                         \
  P(Flags, 90)                         \
  P(ClipBoundary, 340)                 \
  P(DirectionX, 16, 0, ::DXF::kTrailing) \
  P(DirectionY, 26, 0, ::DXF::kTrailing) \
  P(DirectionZ, 36, 1, ::DXF::kTrailing)
PELLORIN_DECLARE_POSITIONS(ViewportPositions, PELLORIN_VIEWPORT_POSITIONS)
namespace ViewportPositions {
inline constexpr int FrozenLayer = 341;
inline constexpr int kClippedByBoundary = 0x10000;  // of Flags
inline constexpr int kSheetViewId = 1;
}

KindLayout ViewportKindLayout();

// Why a viewport shows no model space though it is on, or nothing when it
// shows it (or is the sheet's own view, or off): sizes, view heights or
// twists that are no sound finite numbers, or a view from other than above.
// The reader notes it in the load report.
std::optional<std::string> WhyViewportShowsNoModel(const DxfEntity& viewport);
// The handle of the entity that clips the viewport (340) where its flags
// say one does; kNoHandle where they do not, or 340 names none.
uint64_t ViewportNamesBoundary(const DxfEntity& viewport);
// Whether the viewport is the sheet's own view or is off: it shows no model
// space, and that is no fault.
bool ViewportIsSheetOrOff(const DxfEntity& viewport);

}  // namespace DXF
