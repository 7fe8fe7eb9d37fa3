#pragma once

#include "render/drawing_surface.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"

namespace DXF {

[[nodiscard]] UserScale ScaleOf(const DrawingSurface& surface);
void ApplyScale(DrawingSurface& surface, const UserScale& scale);

// Sets the surface's user scale to show the whole drawing as the layers
// `shown` draw it, as a double click does. False, the view left as it was,
// when that gives no point or its fit cannot be held in single precision.
bool FitToExtents(DrawingSurface& surface, const PreparedDrawing& drawing, const ShownLayers& shown);
// The same with the layers as the drawing leaves them.
bool FitToExtents(DrawingSurface& surface, const PreparedDrawing& drawing);

}  // namespace DXF
