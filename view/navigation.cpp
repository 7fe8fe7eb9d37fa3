#include "view/navigation.h"

#include <utility>

#include "render/layout_drawing.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace DXF {

namespace {

constexpr double kZoomIn = 0.75, kZoomOut = 1.25;

}  // namespace

void Navigator::SetDrawing(const PreparedDrawing* drawing) {
  drawing_ = drawing;
  state_.Layers = drawing ? drawing->OwnLayerStates() : ShownLayers();
  state_.Scale = ScaleOf(surface_);
  state_.Layout.reset();
  sheetViews_.assign(drawing ? drawing->Model().Layouts.size() + 1 : 0, std::nullopt);
}

void Navigator::ReplaceDrawing(const PreparedDrawing* drawing) {
  drawing_ = drawing;
  if (!drawing) state_.Layers.clear();
  // A drawing prepared from the same model has the same layer indices.
  else if (state_.Layers.size() != drawing->LayerCount()) state_.Layers = drawing->OwnLayerStates();
  Redraw();
}

void Navigator::SetColors(const ColorChoice& colors) {
  if (state_.Colors == colors) return;
  state_.Colors = colors;
  Redraw();
}

void Navigator::SetSmoothing(Antialiasing smoothing) {
  if (state_.Smoothing == smoothing) return;
  state_.Smoothing = smoothing;
  Redraw();
}

void Navigator::Redraw(std::string_view layer) {
  if (!drawing_) return Redraw();
  ShowLayers(layer.empty() ? drawing_->AllLayers() : drawing_->OnlyLayer(layer));
}

void Navigator::ShowLayers(ShownLayers shown) {
  state_.Layers = std::move(shown);
  Redraw();
}

void Navigator::Redraw() {
  state_.Scale = ScaleOf(surface_);
  if (drawing_ && DrawElsewhere) return DrawElsewhere();
  if (drawing_) {
    DrawView(surface_, *drawing_, state_);
  } else {
    surface_.Cls();
    surface_.ClearPicture();
  }
  ImageReplaced();
}

void Navigator::ImageReplaced() {
  if (Banding) DrawBand(BandEndX, BandEndY);
}

bool Navigator::ZoomToExtents() {
  Panning = false;
  Banding = false;
  LatchedTool = MouseTool::None;
  bool fitted = false;
  if (drawing_ && state_.Layout && *state_.Layout < drawing_->Model().Layouts.size()) {
    const Box sheet = SheetExtents(*drawing_, drawing_->Model().Layouts[*state_.Layout]);
    const double twipsPerPixel = surface_.TwipsPerPixelY();
    const auto fit = twipsPerPixel > 0 ? FitScale(sheet, surface_.Width(), surface_.Height(),
                                                  surface_.Width() / twipsPerPixel, surface_.Height() / twipsPerPixel)
                                       : std::nullopt;
    if (fit) ApplyScale(surface_, *fit);
    fitted = fit.has_value();
  } else if (drawing_) {
    fitted = FitToExtents(surface_, *drawing_, state_.Layers);
  }
  Redraw();
  return fitted;
}

void Navigator::ShowSheet(std::optional<size_t> layout) {
  if (!drawing_ || layout == state_.Layout) return;
  if (layout && *layout >= drawing_->Model().Layouts.size()) return;
  const size_t model = drawing_->Model().Layouts.size();
  sheetViews_.resize(model + 1);
  sheetViews_[state_.Layout.value_or(model)] = ScaleOf(surface_);
  state_.Layout = layout;
  if (const std::optional<UserScale>& kept = sheetViews_[layout.value_or(model)]) {
    ApplyScale(surface_, *kept);
    Redraw();
  } else {
    ZoomToExtents();
  }
}

void Navigator::ShowScale(const std::optional<UserScale>& scale) {
  if (!scale) return;
  Apply(scale);
  Redraw();
}

void Navigator::ZoomIn() { Zoom(kZoomIn); }
void Navigator::ZoomOut() { Zoom(kZoomOut); }

void Navigator::Zoom(double factor) {
  Apply(ZoomScale(ScaleOf(surface_), factor));
  Redraw();
}

void Navigator::WheelZoom(double steps, double x, double y) {
  if (steps == 0) return;
  Apply(ZoomScaleAbout(ScaleOf(surface_), steps > 0 ? kZoomIn : kZoomOut, x, y));
  Redraw();
}

void Navigator::ToggleTool(MouseTool tool) { LatchedTool = LatchedTool == tool ? MouseTool::None : tool; }

void Navigator::MouseDown(float x, float y) {
  GrabX = x;
  GrabY = y;
  if (LatchedTool == MouseTool::Pan) Panning = true;
  if (!Banding && LatchedTool == MouseTool::Magnify) {
    Banding = true;
    BandStartX = BandEndX = x;
    BandStartY = BandEndY = y;
  }
}

void Navigator::MouseMove(float x, float y) {
  if (Panning) {
    UserScale scale = ScaleOf(surface_);
    scale.Top = float(double(scale.Top) + (GrabY - double(y)));
    scale.Left = float(double(scale.Left) + (GrabX - double(x)));
    if (UsableScale(scale)) ApplyScale(surface_, scale);
    Redraw();
  } else if (Banding) {
    DrawBand(BandEndX, BandEndY);  // inverting again takes the last band off
    DrawBand(x, y);
    BandEndX = x;
    BandEndY = y;
  }
}

void Navigator::MouseUp() {
  surface_.SetDrawMode(DrawMode::CopyPen);
  surface_.SetDrawStyle(DrawStyle::Solid);
  surface_.SetDrawWidth(1);
  Panning = false;
  if (!Banding || BandEndX == BandStartX) return;
  Banding = false;
  Apply(MagnifyScale(BandStartX, BandStartY, BandEndX, BandEndY, surface_.Width(), surface_.Height()));
  Redraw();
}

void Navigator::Resized(double oldWidth, double oldHeight) {
  UserScale scale = ScaleOf(surface_);
  scale.Width = float(double(scale.Width) * surface_.Width() / oldWidth);
  scale.Height = float(double(scale.Height) * surface_.Height() / oldHeight);
  if (UsableScale(scale)) ApplyScale(surface_, scale);
  Redraw();
}

void Navigator::Apply(const std::optional<UserScale>& scale) {
  if (scale) ApplyScale(surface_, *scale);
}

void Navigator::DrawBand(double x, double y) {
  surface_.SetDrawMode(DrawMode::Invert);
  surface_.SetDrawStyle(DrawStyle::Dash);
  surface_.SetDrawWidth(1);
  surface_.Box(float(BandStartX), float(BandStartY), float(x), float(y), {});
}

}  // namespace DXF
