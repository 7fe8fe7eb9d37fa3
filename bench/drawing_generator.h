#pragma once

#include <cstddef>
#include <string>

#include "tools/dxf_writer.h"

// A large drawing of every kind that Pellorin reads, spread over a square of
// about 100 000 units: many layers, blocks inserted many times, polylines.
// The same dialect and size give the same text.
std::string GenerateDrawing(dxfwriter::Dialect dialect, size_t targetBytes);

// `count` texts on a square grid, ten units apart, two units high: TEXT
// plain, centred, in the middle with a width factor and fitted, in three
// text styles, and MTEXT, one in four of each.
std::string GenerateTextDrawing(int count);
