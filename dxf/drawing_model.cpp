#include "dxf/drawing_model.h"

#include <algorithm>

namespace DXF {

int64_t CountEntities(const DxfDrawing& drawing) {
  return std::count_if(drawing.Entities.begin(), drawing.Entities.end(),
                       [](const DxfEntity& entity) { return !entity.Kind.empty(); });
}

}  // namespace DXF
