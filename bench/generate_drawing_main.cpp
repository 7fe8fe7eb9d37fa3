// generate-drawing OUT.dxf MEGABYTES [r12|r2000] [cad]: writes a large test
// drawing; "cad" writes it as CAD programs do (code-page texts and names,
// 16-digit numbers, nested blocks).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/drawing_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: generate-drawing OUT.dxf MEGABYTES [r12|r2000] [cad]\n");
    return 2;
  }
  const double megabytes = std::atof(argv[2]);
  const auto dialect = argc > 3 && std::string(argv[3]) == "r12" ? dxfwriter::Dialect::R12 : dxfwriter::Dialect::R2000;
  const auto look = argc > 4 && std::string(argv[4]) == "cad" ? DrawingLook::LikeCad : DrawingLook::Plain;
  std::ofstream(argv[1], std::ios::binary) << GenerateDrawing(dialect, static_cast<size_t>(megabytes * 1e6), look);
  return 0;
}
