// generate-drawing OUT.dxf MEGABYTES [r12|r2000]: writes a large test drawing.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/drawing_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: generate-drawing OUT.dxf MEGABYTES [r12|r2000]\n");
    return 2;
  }
  const double megabytes = std::atof(argv[2]);
  const auto dialect = argc > 3 && std::string(argv[3]) == "r12" ? dxfwriter::Dialect::R12 : dxfwriter::Dialect::R2000;
  std::ofstream(argv[1], std::ios::binary) << GenerateDrawing(dialect, static_cast<size_t>(megabytes * 1e6));
  return 0;
}
