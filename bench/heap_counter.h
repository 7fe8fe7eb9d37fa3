#pragma once

#include <cstddef>

// Counts the bytes that operator new hands out in this program, so that a
// benchmark can report the peak memory of one operation.
namespace heap {
size_t InUse();
size_t Peak();
void ResetPeak();  // the peak starts again from what is in use now
}  // namespace heap
