/*
 * Replaces the global operator new and delete family so that a test can count allocations and make
 * a chosen one fail. Each form of new passes its caller's return address to Allocate or
 * AllocateAligned, which ask FailsNow before turning to malloc or aligned_alloc. FailsNow leaves
 * out callers inside the code ranges noted for Qt and, if so asked, the starting thread, then
 * numbers what remains. StartCountingAllocations sets up this shared state and turns counting on
 * last.
 */
#include "tests/failing_allocation.h"

#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace fixture {

namespace {

// The code of Qt's libraries, whose allocations are not counted: found at
// each start of a count, and never changed while one runs.
struct CodeRange {
  // Half open: End is the first address past the segment.
  uintptr_t Begin = 0, End = 0;
};
constexpr size_t kMostRanges = 64;
CodeRange qtCode[kMostRanges];
size_t qtRanges = 0;

std::atomic<bool> counting{false};
std::atomic<size_t> counted{0};
std::atomic<size_t> failAt{0};
std::atomic<bool> failed{false};
std::atomic<bool> othersOnly{false};
std::thread::id starter;

// Returning 0 keeps dl_iterate_phdr going; any other value would end the walk before the remaining
// libraries.
int NoteQtCode(dl_phdr_info* info, size_t, void*) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6")) return 0;
  for (int k = 0; k < info->dlpi_phnum && qtRanges < kMostRanges; ++k) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[k];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    // Segment addresses are relative to where the library was loaded, so the load address is added
    // to compare with return addresses.
    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    qtCode[qtRanges++] = {begin, begin + segment.p_memsz};
  }
  return 0;
}

// Looks only at the immediate caller, not further up the stack.
bool FromQt(const void* caller) {
  const auto at = reinterpret_cast<uintptr_t>(caller);
  for (size_t k = 0; k < qtRanges; ++k)
    if (at >= qtCode[k].Begin && at < qtCode[k].End) return true;
  return false;
}

// Whether the allocation asked for from `caller` is the one to fail.
bool FailsNow(const void* caller) {
  if (!counting.load(std::memory_order_relaxed) || FromQt(caller)) return false;
  if (othersOnly.load(std::memory_order_relaxed) && std::this_thread::get_id() == starter) return false;
  // fetch_add gives the old value, so numbers start at 1 and no two threads share one: with failAt
  // 3, the call that finds 2 counted fails. A failAt of 0 matches none.
  const size_t number = counted.fetch_add(1) + 1;
  if (number != failAt.load(std::memory_order_relaxed)) return false;
  failed = true;
  return true;
}

void* Allocate(size_t size, const void* caller) {
  if (FailsNow(caller)) throw std::bad_alloc();
  // malloc(0) may give null, which would look like exhausted memory, so one byte is asked for
  // instead.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t alignment, const void* caller) {
  if (FailsNow(caller)) throw std::bad_alloc();
  const auto align = std::max(static_cast<size_t>(alignment), sizeof(void*));
  // The size is rounded up to a multiple of the alignment: 20 bytes at 32 become (20 + 31) / 32 *
  // 32 = 32.
  if (void* memory = std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align)) return memory;
  throw std::bad_alloc();
}

// The count the environment asks for, started before main.
const bool startedFromEnvironment = [] {
  // Text that is not a number parses as 0: allocations are counted and none fails.
  if (const char* fail = std::getenv("PELLORIN_FAIL_ALLOCATION")) StartCountingAllocations(std::strtoull(fail, nullptr, 10));
  return true;
}();

}  // namespace

void StartCountingAllocations(size_t fail, CountedThreads threads) {
  counting = false;
  // NoteQtCode appends, so the table is emptied first; a library loaded later is noted only at the
  // next start.
  qtRanges = 0;
  dl_iterate_phdr(NoteQtCode, nullptr);
  starter = std::this_thread::get_id();
  othersOnly = threads == CountedThreads::OthersOnly;
  counted = 0;
  failed = false;
  failAt = fail;
  counting = true;
}

size_t StopCountingAllocations() {
  counting = false;
  // Includes the allocation that was failed, as it was numbered too.
  return counted.load();
}

bool AllocationFailed() { return failed.load(); }

}  // namespace fixture

// The replaceable allocation functions; the nothrow forms fail as the
// throwing ones do, by giving null.
void* operator new(size_t size) { return fixture::Allocate(size, __builtin_return_address(0)); }
// The return address must be taken in the operator itself; inside Allocate it would point back
// here.
void* operator new[](size_t size) { return fixture::Allocate(size, __builtin_return_address(0)); }
void* operator new(size_t size, std::align_val_t alignment) {
  return fixture::AllocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return fixture::AllocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return fixture::Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return fixture::Allocate(size, __builtin_return_address(0));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// free takes memory from both malloc and aligned_alloc, so size and alignment can be ignored in
// every form.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
