#include "dxf/kinds/viewport.h"

#include <cmath>
#include <initializer_list>

#include "dxf/drawing_model.h"
#include "dxf/entity_kind.h"

namespace DXF {

namespace {

// Larger numbers than this are taken for broken ones: a window of them maps
// the model past what single-precision surfaces can place.
constexpr double kLargestSound = 1e15;
// A scale (paper height over view height) outside these is no view of anything.
constexpr double kLeastScale = 1e-12, kLargestScale = 1e12;

double NumberAt(const DxfEntity& e, size_t position) { return FixedNumber(e, position).value_or(0); }

std::optional<std::string> ViewportNote(const DxfEntity& e) {
  std::optional<std::string> why = WhyViewportShowsNoModel(e);
  if (why) return "only its frame is drawn: " + *why;
  // Whether the boundary it names clips it is known with the sheet's entities (render/).
  if (!ViewportIsSheetOrOff(e) && (int64_t(NumberAt(e, ViewportPositions::Flags)) & ViewportPositions::kClippedByBoundary) &&
      ViewportNamesBoundary(e) == DxfEntity::kNoHandle)
    return std::string("it is cut to its rectangle: it names no clipping boundary");
  return std::nullopt;
}

}  // namespace

uint64_t ViewportNamesBoundary(const DxfEntity& e) {
  using namespace ViewportPositions;
  if (!(int64_t(NumberAt(e, Flags)) & kClippedByBoundary) || e.Values.size() <= ClipBoundary) return DxfEntity::kNoHandle;
  return HandleOf(e.Values[ClipBoundary].Value.AsText());
}

bool ViewportIsSheetOrOff(const DxfEntity& e) {
  using namespace ViewportPositions;
  return NumberAt(e, Id) == kSheetViewId || !(NumberAt(e, Status) > 0);
}

std::optional<std::string> WhyViewportShowsNoModel(const DxfEntity& e) {
  using namespace ViewportPositions;
  if (ViewportIsSheetOrOff(e)) return std::nullopt;
  const double dx = NumberAt(e, DirectionX), dy = NumberAt(e, DirectionY), dz = NumberAt(e, DirectionZ);
  if (!(dz > 0) || !(std::fabs(dx) <= 1e-9 * dz) || !(std::fabs(dy) <= 1e-9 * dz))
    return std::string("it looks at the model from other than above");
  for (const size_t position : {CentreX, CentreY, Width, Height, ViewCentreX, ViewCentreY, TargetX, TargetY,
                                ViewHeight, Twist}) {
    const double value = NumberAt(e, position);
    if (!(std::fabs(value) < kLargestSound)) return std::string("a centre, size, view height or twist is no sound number");
  }
  const double width = NumberAt(e, Width), height = NumberAt(e, Height), viewHeight = NumberAt(e, ViewHeight);
  if (!(width > 0 && height > 0)) return std::string("its size is not above 0");
  if (!(viewHeight > 0)) return std::string("its view height is not above 0");
  const double scale = height / viewHeight;
  if (!(scale > kLeastScale && scale < kLargestScale)) return std::string("its scale is past any view");
  return std::nullopt;
}

KindLayout ViewportKindLayout() {
  using namespace ViewportPositions;
  return NotedBy(KeptAsWritten(InWorldCoordinates(MakeKindLayout(EntityKind::Viewport, "VIEWPORT", kFixed, {FrozenLayer})),
                               {kFixed[ClipBoundary].Code, FrozenLayer}),
                 ViewportNote);
}

}  // namespace DXF
