/*
 * Builds a drawing out of one block: the source model's tables are copied, then the block's
 * entities, then two lines crossing at its base point. The source is only read, and the cross
 * takes its size from the box the prepared drawing gives for the block.
 */
#include "render/block_alone.h"

#include <algorithm>
#include <cmath>

#include "dxf/entity_kind.h"
#include "dxf/kinds/line.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

constexpr int kCrossColor = 1;  // red

DxfEntity CrossLine(double x1, double y1, double x2, double y2) {
  DxfEntity line;
  line.KindId = EntityKind::Line;
  line.Kind = KindKeyword(EntityKind::Line);
  line.Color = kCrossColor;
  // The defaults come first, as they give the list the positions that are then written by index.
  line.Values = LayoutOf(EntityKind::Line)->Defaults;
  line.Values[LinePositions::StartX].Value = Value::Number(x1);
  line.Values[LinePositions::StartY].Value = Value::Number(y1);
  line.Values[LinePositions::EndX].Value = Value::Number(x2);
  line.Values[LinePositions::EndY].Value = Value::Number(y2);
  return line;
}

// Half the length of each line of the cross at the base point (x, y).
double CrossReach(Box box, double x, double y) {
  // A base point far from the block lengthens the cross: a box from 0 to 100 with the point at x =
  // -100 has side 200, so reach 5.
  box.Extend(x, y);
  const double side = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY);
  // A block with no extent, or an infinite one, gets a reach of 1.
  return side > 0 && std::isfinite(side) ? side / 40 : 1;
}

}  // namespace

DxfDrawing BlockAloneDrawing(const PreparedDrawing& whole, size_t k) {
  const DxfDrawing& model = whole.Model();
  const DxfBlock& block = model.Blocks[k];
  DxfDrawing alone;
  alone.Blocks = model.Blocks;
  alone.Styles = model.Styles;
  alone.Version = model.Version;
  alone.Units = model.Units;
  alone.ImageFiles = model.ImageFiles;
  alone.Entities.reserve(block.Entities.size() + 2);
  for (const DxfEntity& entity : block.Entities) {
    // Entities with no kind keyword are left out.
    if (entity.Kind.empty()) continue;
    alone.Entities.push_back(entity);
    // Cleared on the copy, so that the entity counts as model space here.
    alone.Entities.back().PaperSpace = false;
  }
  const double x = block.BaseX, y = block.BaseY;
  const double reach = CrossReach(whole.BlockBox(k), x, y);
  alone.Entities.push_back(CrossLine(x - reach, y, x + reach, y));
  alone.Entities.push_back(CrossLine(x, y - reach, x, y + reach));
  return alone;
}

}  // namespace DXF
