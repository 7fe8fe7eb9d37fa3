/*
 * Sets a view's scale on the surface, then draws its layout sheet or model space.
 */
#include "view/view_state.h"

#include "render/layout_drawing.h"
#include "view/fit_view.h"

namespace DXF {

bool SameContent(const ViewState& a, const ViewState& b) {
  // Going through the defaulted == means a field added to ViewState counts as content.
  ViewState atB = a;
  atB.Scale = b.Scale;
  return atB == b;
}

bool DrawView(DrawingSurface& surface, const PreparedDrawing& drawing, const ViewState& state, StopToken stop) {
  ApplyScale(surface, state.Scale);
  if (state.Layout) return DrawLayout(surface, drawing, *state.Layout, state.Layers, state.Colors, SheetLook::Paper, stop);
  return DrawDrawing(surface, drawing, state.Layers, state.Colors, stop);
}

}  // namespace DXF
