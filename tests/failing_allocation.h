#pragma once

// A test build's hook into operator new, linked into a test executable alone
// (failing_allocation.cpp replaces the operator new and delete family): it
// counts the allocations made from now on and makes the Nth of them throw
// std::bad_alloc, as memory that runs out there would, so that a test can
// fail each allocation of a run in turn.
//
// Counted and failed are the allocations the program's own code asks for
// (its own, its libraries' and the standard library's). Those Qt's own code
// asks for are neither: its GUI libraries are built without unwinding, so an
// exception thrown in their frames could not pass through them cleanly; Qt
// itself asks malloc for its large buffers, and reports them failed as null
// images, which tests reach under an address-space limit instead.

#include <cstddef>

namespace fixture {

// Which threads' allocations count.
enum class CountedThreads {
  All,
  // All but the one that starts the count: the others' failures come back to
  // it, while its own go on, as the window's thread goes on from its events.
  OthersOnly,
};

// Counts from here on, and fails the `fail`th allocation counted (from 1);
// 0 fails none. `PELLORIN_FAIL_ALLOCATION=N` in the environment starts a
// count failing the Nth at the first allocation of the process.
void StartCountingAllocations(size_t fail, CountedThreads threads = CountedThreads::All);
// Stops the count; gives how many allocations were counted since its start.
size_t StopCountingAllocations();
// Whether the allocation the count was to fail has been failed.
bool AllocationFailed();

}  // namespace fixture
