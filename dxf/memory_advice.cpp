#include "dxf/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

namespace DXF {

namespace {

constexpr uintptr_t kPage = 4096;

uintptr_t FirstWholePage(void* start) { return (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1); }
uintptr_t EndOfWholePages(void* start, size_t bytes) {
  return (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
}

}  // namespace

void AdviseHugePages(void* start, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t first = FirstWholePage(start), last = EndOfWholePages(start, bytes);
  if (last > first + kHugePage) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void ReleasePages(void* start, size_t bytes) {
  const uintptr_t first = FirstWholePage(start), last = EndOfWholePages(start, bytes);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void PrefaultForWriting(void* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t first = FirstWholePage(start), last = EndOfWholePages(start, bytes);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start, (void)bytes;
#endif
}

}  // namespace DXF
