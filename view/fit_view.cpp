#include "view/fit_view.h"

#include "view/drawing_extents.h"

namespace DXF {

UserScale ScaleOf(const DrawingSurface& surface) {
  return {surface.ScaleLeft(), surface.ScaleTop(), surface.ScaleWidth(), surface.ScaleHeight()};
}

void ApplyScale(DrawingSurface& surface, const UserScale& scale) {
  surface.SetScaleWidth(scale.Width);
  surface.SetScaleLeft(scale.Left);
  surface.SetScaleHeight(scale.Height);
  surface.SetScaleTop(scale.Top);
}

bool FitToExtents(DrawingSurface& surface, const PreparedDrawing& drawing) {
  return FitToExtents(surface, drawing, drawing.OwnLayerStates());
}

bool FitToExtents(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown) {
  Point min, max;
  if (!DrawingExtents(drawing, shown, min, max)) return false;
  Box box;
  box.Extend(min.X, min.Y);
  box.Extend(max.X, max.Y);
  const double twipsPerPixel = surface.TwipsPerPixelY();
  if (!(twipsPerPixel > 0)) return false;
  const auto fit = FitScale(box, surface.Width(), surface.Height(), surface.Width() / twipsPerPixel,
                            surface.Height() / twipsPerPixel);
  if (!fit) return false;
  ApplyScale(surface, *fit);
  return true;
}

}  // namespace DXF
