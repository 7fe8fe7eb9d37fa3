// VERTEX: drawn by the POLYLINE it follows (polyline.cpp); its point is a
// snap point of its own.

#include <vector>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

void VertexSnapPoints(const DxfEntity& e, std::vector<SnapPoint>& points) {
  double x = 0, y = 0;
  if (ReadNumber(e, VertexPositions::X, x) && ReadNumber(e, VertexPositions::Y, y))
    points.push_back({{x, y}, SnapKind::End});
}

}  // namespace

extern constinit const KindRendering kVertexRendering = {.Snaps = VertexSnapPoints};

}  // namespace DXF
