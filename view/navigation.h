#pragma once

// The navigation over a drawing shown on a surface, as the window's tools and
// the mouse drive it: zoom, wheel zoom, pan, the magnify band, the fit and
// the resize. It owns the view state (ViewState), the one input of every
// picture of the drawing, and keeps the surface's scale at the state's.
// Every point is in the surface's user units (drawing y negated); a change
// of scale that single precision cannot hold is refused, the view left as
// it was.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "render/drawing_surface.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"
#include "view/view_state.h"

namespace DXF {

// The tool a button press on the canvas works with.
enum class MouseTool { None, Pan, Magnify };

class Navigator {
 public:
  explicit Navigator(DrawingSurface& surface) : surface_(surface) {}

  // The drawing shown, nullptr for none; it must outlive its use here. Its
  // layers are shown as the drawing leaves them; the other choices stay.
  void SetDrawing(const PreparedDrawing* drawing);
  // The drawing shown, prepared anew (in other fonts, say) from the same
  // model: the view and the layers shown stay.
  void ReplaceDrawing(const PreparedDrawing* drawing);

  // What every picture of the drawing is drawn with.
  const ViewState& State() const { return state_; }
  // The choices of the state beside the view and the layers; each redraws
  // when it changes what is drawn.
  void SetColors(const ColorChoice& colors);
  void SetSmoothing(Antialiasing smoothing);
  // Noted only: the drawing's owner prepares it in the fonts chosen.
  void SetDrawingFonts(bool on) { state_.DrawingFonts = on; }

  // Draws the drawing again with the layers chosen, or clears the surface
  // when there is no drawing. A band under way is shown again over the new
  // image, so that the next move takes off the band it sees. With
  // DrawElsewhere set, a drawing is not drawn here but asked of it.
  void Redraw();
  // After the surface's image was replaced by a finished drawing of its
  // view: a band under way is shown on it again.
  void ImageReplaced();
  // Where the drawing's redraws go when set (a redraw in the background, say):
  // called after each change of the view or the layers shown, the view
  // already on the surface; the caller shows the result, then calls ImageReplaced.
  std::function<void()> DrawElsewhere;
  // Chooses the layer `layer` alone, or every layer when it is empty, and redraws.
  void Redraw(std::string_view layer);
  // Chooses how each layer is shown (by PreparedDrawing's layer index), and
  // redraws. The choice lasts through every change of the view until the
  // next choice or drawing.
  void ShowLayers(ShownLayers shown);
  const ShownLayers& Shown() const { return state_.Layers; }
  // Fits the whole drawing as its layers shown draw it, ends a pan or a band
  // under way, releases the tool and redraws; false, the view staying as it
  // was, when what is shown gives no point or cannot be fitted at once.
  bool ZoomToExtents();
  // Shows the layout sheet `layout` of the drawing (nothing: the model
  // space) at the view it had when it was last shown, or fitted the first
  // time, and redraws. Each sheet keeps its own view until the next drawing.
  void ShowSheet(std::optional<size_t> layout);
  // Shows the view `scale` (a place found, say) and redraws; nothing changes for none.
  void ShowScale(const std::optional<UserScale>& scale);
  // Both sides times 0.75, or times 1.25, the top-left corner kept; then a redraw.
  void ZoomIn();
  void ZoomOut();
  // A turn of the wheel: in for positive `steps`, out for negative ones, by
  // the factors of the zoom buttons, about the point (x, y), which stays
  // where it is on screen.
  void WheelZoom(double steps, double x, double y);
  // A click on a tool's button: selects that tool, or releases it when it is
  // the one selected.
  void ToggleTool(MouseTool tool);

  // A button press with the pan tool starts a pan; with the magnify tool, and
  // no band under way, a band from the point pressed.
  void MouseDown(float x, float y);
  // A pan puts the point grabbed back under the cursor, a band follows it.
  void MouseMove(float x, float y);
  // Ends a pan, and a band unless it has no width: that one goes on following
  // the cursor until a release with a width zooms to it, square on its width.
  void MouseUp();

  // After the surface took a new size; `oldWidth` x `oldHeight` is its outer
  // size before, as Width and Height give it. A drawing unit keeps its size on
  // screen and the top-left corner stays; then a redraw.
  void Resized(double oldWidth, double oldHeight);

  MouseTool LatchedTool = MouseTool::None;
  // The point of the last button press.
  double GrabX = 0, GrabY = 0;
  // The corners of the magnify band: where it started and where the cursor last took it.
  double BandStartX = 0, BandStartY = 0, BandEndX = 0, BandEndY = 0;
  bool Panning = false, Banding = false;

 private:
  void Zoom(double factor);
  void Apply(const std::optional<UserScale>& scale);
  void DrawBand(double x, double y);

  DrawingSurface& surface_;
  const PreparedDrawing* drawing_ = nullptr;
  ViewState state_;
  // The views of the sheets left, by layout index; the model space's last.
  std::vector<std::optional<UserScale>> sheetViews_;
};

}  // namespace DXF
