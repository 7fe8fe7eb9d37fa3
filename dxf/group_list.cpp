#include "dxf/group_list.h"

#include <limits>

namespace DXF {

void GroupList::Grow(size_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity > std::numeric_limits<uint32_t>::max()) throw std::length_error("GroupList is too long");
  auto* grown = static_cast<DxfGroup*>(::operator new(capacity * sizeof(DxfGroup)));
  DxfGroup* held = data();
  std::uninitialized_move_n(held, size_, grown);
  std::destroy_n(held, size_);
  if (OnHeap()) ::operator delete(heap_);
  heap_ = grown;
  capacity_ = static_cast<uint32_t>(capacity);
}

}  // namespace DXF
