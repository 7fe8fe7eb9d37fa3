// Feeds arbitrary bytes to the whole reading path and draws what was read,
// fitted as the window fits it, on a recording surface. Each input is read
// on one thread and again in parts on several, which must read the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "tests/drawing_dump.h"
#include "view/fit_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DXF::DxfReader alone;
  alone.Threads = 1;
  DXF::DxfDrawing readAlone;
  const DXF::LoadResult resultAlone = DXF::LoadDrawingFromBytes(alone, bytes, "fuzz.dxf", readAlone);
  DXF::DxfReader reader;
  reader.Threads = 2 + static_cast<int>(size % 7);
  DXF::DxfDrawing drawing;
  const DXF::LoadResult result = DXF::LoadDrawingFromBytes(reader, bytes, "fuzz.dxf", drawing);
  if (result.Status != resultAlone.Status || result.Message != resultAlone.Message ||
      fixture::DumpDrawing(drawing, reader.LayerTable) != fixture::DumpDrawing(readAlone, alone.LayerTable)) {
    std::fprintf(stderr, "read in parts on %d threads, the input reads otherwise than on one\n", reader.Threads);
    __builtin_trap();
  }
  const DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  DXF::RecordingSurface surface(400, 300);
  surface.KeepAtMost = 10000;
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "");
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::Black});
  return 0;
}
