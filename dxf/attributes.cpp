#include "dxf/attributes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace DXF {

namespace {

// Takes the ATTRIB records of `list` that follow no INSERT (nor another
// attribute of one) off the list, in one pass that moves nothing when there
// are none; gives how many.
int64_t DropStrays(std::vector<DxfEntity>& list) {
  bool owned = false;  // whether an ATTRIB here belongs to an INSERT
  int64_t count = 0;
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const EntityKind kind = list[i].KindId;
    if (kind == EntityKind::Attrib && !owned) {
      ++count;
      continue;
    }
    if (kind != EntityKind::Attrib) owned = kind == EntityKind::Insert;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
  return count;
}

}  // namespace

size_t AttributeCountAfter(std::span<const DxfEntity> list, size_t index) {
  if (index >= list.size() || list[index].KindId != EntityKind::Insert) return 0;
  size_t end = index + 1;
  while (end < list.size() && list[end].KindId == EntityKind::Attrib) ++end;
  return end - index - 1;
}

void DropStrayAttributes(DxfDrawing& drawing) {
  int64_t strays = DropStrays(drawing.Entities);
  for (DxfBlock& block : drawing.Blocks) strays += DropStrays(block.Entities);
  if (strays > 0) drawing.SkippedKinds["ATTRIB"] += strays;
}

}  // namespace DXF
