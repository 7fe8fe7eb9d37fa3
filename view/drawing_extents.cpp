#include "view/drawing_extents.h"

namespace DXF {

void ExtendBox(Point& min, Point& max, double x, double y) {
  if (x < min.X) min.X = x;
  if (y < min.Y) min.Y = y;
  if (x > max.X) max.X = x;
  if (y > max.Y) max.Y = y;
}

bool DrawingExtents(const PreparedDrawing& drawing, Point& min, Point& max) {
  return DrawingExtents(drawing, drawing.OwnLayerStates(), min, max);
}

bool DrawingExtents(const PreparedDrawing& drawing, const ShownLayers& shown, Point& min, Point& max) {
  min = {9e99, 9e99};
  max = {-9e99, -9e99};
  const Box box = drawing.ExtentsShowing(shown);
  if (box.Empty()) return false;
  ExtendBox(min, max, box.MinX, box.MinY);
  ExtendBox(min, max, box.MaxX, box.MaxY);
  return true;
}

}  // namespace DXF
