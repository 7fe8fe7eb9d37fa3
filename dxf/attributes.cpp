#include "dxf/attributes.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dxf/parallel_load.h"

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
    const AttributeRole role = AttributeRoleOf(list[i].KindId);
    if (role == AttributeRole::Attribute && !owned) {
      ++count;
      continue;
    }
    if (role != AttributeRole::Attribute) owned = role == AttributeRole::Owner;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
  return count;
}

// Whether list[from, to) holds an ATTRIB that follows no INSERT; one at the
// start is judged by what comes before it.
bool HoldsStrays(std::span<const DxfEntity> list, size_t from, size_t to) {
  size_t owner = from;
  while (owner > 0 && AttributeRoleOf(list[owner - 1].KindId) == AttributeRole::Attribute) --owner;
  bool owned = owner > 0 && AttributeRoleOf(list[owner - 1].KindId) == AttributeRole::Owner;
  for (size_t i = from; i < to; ++i) {
    const AttributeRole role = AttributeRoleOf(list[i].KindId);
    if (role == AttributeRole::Attribute && !owned) return true;
    if (role != AttributeRole::Attribute) owned = role == AttributeRole::Owner;
  }
  return false;
}

bool HoldsStraysOnThreads(std::span<const DxfEntity> list, int threads) {
  constexpr size_t kShare = 64 * 1024;
  const size_t shares = (list.size() + kShare - 1) / kShare;
  std::atomic<bool> found{false};
  ForEachOnThreads(threads, shares, [&](size_t k) {
    if (HoldsStrays(list, k * kShare, std::min(list.size(), (k + 1) * kShare))) found.store(true);
  });
  return found.load();
}

}  // namespace

size_t AttributeCountAfter(std::span<const DxfEntity> list, size_t index) {
  if (index >= list.size() || AttributeRoleOf(list[index].KindId) != AttributeRole::Owner) return 0;
  size_t end = index + 1;
  while (end < list.size() && AttributeRoleOf(list[end].KindId) == AttributeRole::Attribute) ++end;
  return end - index - 1;
}

void DropStrayAttributes(DxfDrawing& drawing, int threads) {
  int64_t strays = threads > 1 && !HoldsStraysOnThreads(drawing.Entities, threads) ? 0 : DropStrays(drawing.Entities);
  for (DxfBlock& block : drawing.Blocks) strays += DropStrays(block.Entities);
  if (strays > 0) drawing.SkippedKinds["ATTRIB"] += strays;
}

}  // namespace DXF
