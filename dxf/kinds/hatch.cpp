#include "dxf/kinds/hatch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dxf/entity_kind.h"
#include "dxf/drawing_model.h"
#include "dxf/hatch_shape.h"

namespace DXF {

namespace {

// The codes of a hatch's boundary paths and edges, its pattern lines, its
// seed points and its gradient colours, which DecodeHatch reads in order.
std::vector<int> HatchRepeatedCodes() {
  return {10, 20, 11, 21, 12, 22, 13, 23, 40, 42, 50, 51, 72, 73, 74, 91, 92, 93, 94, 95, 96, 97,
          98, 53, 43, 44, 45, 46, 78, 79, 49, 63, 421};
}

// A hatch none of whose paths has a vertex to fill or an edge.
std::optional<std::string> CheckHatch(const DxfEntity& hatch) {
  const HatchShape shape = DecodeHatch(hatch);
  if (std::any_of(shape.Paths.begin(), shape.Paths.end(), [](const HatchPath& path) { return path.HasOutline(); }))
    return std::nullopt;
  if (shape.Paths.empty()) return "it has no boundary path";
  return "none of its " + std::to_string(shape.Paths.size()) + " boundary paths has an edge";
}

// What is wrong with a hatch that is drawn all the same.
std::optional<std::string> NoteHatch(const DxfEntity& hatch) {
  std::string report;
  (void)DecodeHatch(hatch, &report);
  if (report.empty()) return std::nullopt;
  return report;
}

}  // namespace

KindLayout HatchKindLayout() {
  return NotedBy(
      CheckedBy(MakeKindLayout(EntityKind::Hatch, "HATCH", HatchPositions::kFixed, HatchRepeatedCodes()), CheckHatch),
      NoteHatch);
}

}  // namespace DXF
