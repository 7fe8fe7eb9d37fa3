#pragma once

#include <cstddef>
#include <string>

#include "writer/dxf_writer.h"

// How the generated text is written.
enum class DrawingLook {
  // Every kind Pellorin reads, ASCII only, numbers with six decimals.
  Plain,
  // As CAD programs write a building plan: texts and names in Windows-1252
  // with a code-page header, numbers with up to 16 significant digits, 205
  // nested blocks, an insertion in every 28 entities (counting vertices),
  // long polylines, many layers and linetypes.
  LikeCad,
};

// A large drawing spread over a square of about 100 000 units: many layers,
// blocks inserted many times, polylines. The same dialect, size and look give
// the same text.
std::string GenerateDrawing(dxfwriter::Dialect dialect, size_t targetBytes, DrawingLook look = DrawingLook::Plain);

// `count` texts on a square grid, ten units apart, two units high: TEXT
// plain, centred, in the middle with a width factor and fitted, in three
// text styles, and MTEXT, one in four of each.
std::string GenerateTextDrawing(int count);
