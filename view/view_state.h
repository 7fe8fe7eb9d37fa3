#pragma once

// The view over a drawing as one value: what a redraw, an export, a print
// and a fit are drawn with, beside the drawing itself.

#include <optional>

#include "render/aci_palette.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "view/view_scale.h"

namespace DXF {

struct ViewState {
  // The part of the drawing shown: the surface's user scale (drawing y negated).
  UserScale Scale;
  // How each layer is shown, by PreparedDrawing's layer index; a drawing
  // opens with the layers as it leaves them (OwnLayerStates).
  ShownLayers Layers;
  // The colour table and the background.
  ColorChoice Colors;
  // Each text in its style's font: the drawing is prepared in them
  // (TextSettings::DrawingFonts), so a change asks for a new preparation.
  bool DrawingFonts = false;
  Antialiasing Smoothing = Antialiasing::Off;
  // The layout sheet shown (an index of the drawing's layouts), its scale in
  // its paper coordinates; nothing for the model space.
  std::optional<size_t> Layout;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

// Whether two states draw the same picture at one scale: all but the scale agree.
[[nodiscard]] bool SameContent(const ViewState& a, const ViewState& b);

// Draws the drawing as `state` shows it on `surface`, at the state's scale
// (antialiasing is the raster surface's own, which its owner sets), a
// layout sheet on its paper; false
// when `stop` ended it before it was whole.
bool DrawView(DrawingSurface& surface, const PreparedDrawing& drawing, const ViewState& state,
              StopToken stop = nullptr);

}  // namespace DXF
