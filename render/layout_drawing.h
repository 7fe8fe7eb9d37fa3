#pragma once

// Drawing a layout sheet (layouts.h): the paper, what each viewport shows of
// the model space, cut to its frame, and the entities on the sheet. Sheet
// coordinates are the layout's paper units, y upwards, as the surface's
// drawing coordinates take them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/geometry.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"

namespace DXF {

// A viewport's window onto the model space, with the layers frozen in it
// (indices of PreparedDrawing::LayerIndex).
struct ViewportWindow {
  ModelWindow Window;
  std::vector<int> FrozenLayers;
};

// What a VIEWPORT entity shows of the model space; nothing for the sheet's
// own view (id 1), one that is off, a view from other than above, or sizes,
// heights and twists that are no sound finite numbers.
std::optional<ViewportWindow> WindowOf(const PreparedDrawing& drawing, const DxfEntity& viewport);

// The outline that clips a viewport whose flags (90) say a boundary entity
// (340) clips it, in surface coordinates: that entity of the sheet's, a
// closed one whose kind has an outline, flattened finer than a pixel of the
// sheet shown whole. An outline that crosses itself clips by the even-odd
// rule. Nothing for a viewport clipped by its frame, or a boundary that is
// missing, open, of a kind without an outline, of under three points, of no
// area or of points that are no sound numbers: the frame clips it then.
std::optional<std::vector<SurfacePoint>> ViewportBoundaryOutline(const PreparedDrawing& drawing, const DxfLayout& layout,
                                                                 const DxfEntity& viewport);

// The VIEWPORT entities of a layout, in the order they are drawn.
std::vector<const DxfEntity*> ViewportsOf(const PreparedDrawing& drawing, const DxfLayout& layout);
// At most this many viewports of a sheet show the model space; the others
// show their frames alone, so that a file of a hundred thousand is drawn in
// bounded time.
inline constexpr size_t kMostViewportsDrawn = 256;

// The paper of a layout in sheet coordinates; empty when it gives no paper size.
Box PaperBox(const DxfLayout& layout);
// What Fit frames for a layout: its paper, or its limits, or the extents of
// what lies on it; empty when it has none of them.
Box SheetExtents(const PreparedDrawing& drawing, const DxfLayout& layout);

// The index of the layout called `name` (in any case); nothing when none is.
std::optional<size_t> FindLayout(const DxfDrawing& drawing, std::string_view name);

// How the sheet is shown: as paper (white, with a shadow, on grey), as on a
// screen, or as nothing but what it holds, as a plot on real paper is.
enum class SheetLook { Paper, Plain };

// Clears the surface and draws layout `index` of the drawing, the layers as
// `shown` says, then keeps the image as the background picture. Nothing but
// the clearing for an index past the layouts. False once `stop` is set.
bool DrawLayout(DrawingSurface& surface, const PreparedDrawing& drawing, size_t index, const ShownLayers& shown,
                const ColorChoice& colors = {}, SheetLook look = SheetLook::Paper, StopToken stop = nullptr);

}  // namespace DXF
