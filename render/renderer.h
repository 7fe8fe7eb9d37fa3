#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"
#include "render/prepared_drawing.h"

namespace DXF {

// Set by another thread to have a redraw under way end soon; nullptr for a
// redraw that always ends whole.
using StopToken = const std::atomic<bool>*;

// What one redraw did, for the tests and benches that bound its work.
struct RedrawWork {
  // The entities it looked at, top-level or in blocks, drawn or passed over,
  // and the copies of blocks it weighed: what its time grows with beside
  // the surface's calls.
  int64_t Steps = 0;
};

// Clears the surface and draws the model space: the top-level entities of
// the layers shown, and what they insert, then keeps the image as the
// background picture. An entity of a block on layer "0" is on the layer of
// its insertion. Entities whose box lies outside the view are passed over,
// and one smaller than a pixel is shown as that pixel. Every redraw starts
// with the copy mode and a solid pen. The colours are the viewer's own on
// white unless given. Once `stop` is set, the redraw ends within a run of
// entities on each thread, the image left in part: false then. Memory that
// runs out, on this thread or on one drawing a band, throws std::bad_alloc
// here: the surface then holds part of the picture, which is not to be shown.
// `work`, when given, is told what the redraw did.
bool DrawDrawing(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown,
                 const ColorChoice& colors = {}, StopToken stop = nullptr, RedrawWork* work = nullptr);
// As above with the layers as the drawing leaves them, or with the layer
// `layer` alone when it is not empty.
void DrawDrawing(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view layer,
                 const ColorChoice& colors = {});

// Draws entities[index] under `mapping`. A step that fails (a value that is
// missing or not a number) is skipped and the next one runs. `depth` counts
// the blocks this entity lies in.
void DrawEntity(DrawingSurface& surface, const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities,
                size_t index, const Mapping& mapping, std::string_view layer, int depth = 0);

// Draws the entities of the block called `name` under `mapping`, with every
// layer shown; nothing when no block has that name or `depth` is past the
// deepest nesting.
void DrawBlock(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view name, const Mapping& mapping,
               int depth = 1);
void DrawBlockPlain(DrawingSurface& surface, const PreparedDrawing& drawing, std::string_view name);
// Index of the first block named `name`; -1 when there is none.
int FindBlock(const PreparedDrawing& drawing, std::string_view name);
// As DrawDrawing, for the entities of block k alone.
void DrawBlockAlone(DrawingSurface& surface, const PreparedDrawing& drawing, int k);

// What a viewport of a layout sheet shows of the model space: the mapping of
// model coordinates into the sheet's (the drawing coordinates of the
// surface), and back, and the part of the sheet it covers.
struct ModelWindow {
  Mapping ModelToSheet, SheetToModel;
  Box Sheet;
};

// Draws the model space as `window` shows it over what the surface holds
// (nothing is cleared, the picture is not kept), on this thread, passing
// over what lies outside the window; the caller cuts it to the window with
// the surface's clip. False once `stop` is set.
bool DrawModelThrough(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown,
                      const ModelWindow& window, const ColorChoice& colors, StopToken stop = nullptr);
// Draws what lies on a sheet, in its coordinates, over what the surface
// holds: the entities of block `block` (none for -1) and, with
// `topLevelPaper`, the top-level entities marked as on paper (67 = 1).
void DrawSheetEntities(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown, int block,
                       bool topLevelPaper, const ColorChoice& colors);

// The part of the drawing the surface shows, in drawing coordinates (y upwards).
Box VisibleBox(const DrawingSurface& surface);

}  // namespace DXF
