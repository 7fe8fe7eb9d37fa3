#pragma once

#include <cstddef>
#include <string>

#include "tools/dxf_writer.h"

// A large drawing of every kind that Pellorin reads, spread over a square of
// about 100 000 units: many layers, blocks inserted many times, polylines.
// The same dialect and size give the same text.
std::string GenerateDrawing(dxfwriter::Dialect dialect, size_t targetBytes);
