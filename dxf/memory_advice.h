#pragma once

#include <cstddef>

namespace DXF {

// Asks for the untouched memory of a large buffer (the file's bytes, a long
// entity list) to be backed by huge pages where the system offers them:
// faulting in tens of megabytes page by page costs a good part of a load.
// Only a hint, given for the whole pages inside the range and only when they
// span more than one huge page; nothing changes without it.
void AdviseHugePages(void* start, size_t bytes);

// Gives the whole pages inside a range of private memory back to the system:
// the text of a file that has been read is not looked at again, and its
// pages make room for the model. Anonymous memory reads as zeros afterwards,
// a mapping of a file as the file.
void ReleasePages(void* start, size_t bytes);

// Faults in the whole pages inside a range for writing, where the system
// can: threads that each do so for a share of a large buffer zero its fresh
// pages side by side, where the first writes would zero them one by one.
void PrefaultForWriting(void* start, size_t bytes);

}  // namespace DXF
