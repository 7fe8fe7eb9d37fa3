// The draw functions of lines and dimensions.

#include <cmath>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

void DrawLineEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace LinePositions;
  const DxfEntity& e = place.Entity();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ReadNumber(e, StartX, x1);
  ReadNumber(e, StartY, y1);
  ReadNumber(e, EndX, x2);
  ReadNumber(e, EndY, y2);
  const Point a = context.Map.Apply(x1, y1), b = context.Map.Apply(x2, y2);
  DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, context.Color);
}

// A dimension's block holds its lines and texts where they are drawn.
void DrawDimensionEntity(const DrawContext& context, const EntityPlace&) {
  context.Blocks.PaintBlock(context.Block, context.Map);
}

}  // namespace DXF
