// Feeds arbitrary bytes to the whole reading path and draws what was read,
// fitted as the window fits it, on a recording surface.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "tests/fontconfig_start.h"
#include "view/fit_view.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture::StartFontconfigUnwatched();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DXF::DxfReader reader;
  DXF::DxfDrawing drawing;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)DXF::LoadDrawingFromBytes(reader, bytes, "fuzz.dxf", drawing);
  DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  DXF::RecordingSurface surface(400, 300);
  surface.KeepAtMost = 10000;
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "");
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::Black});
  // Texts in the fonts their styles name, found through fontconfig, where
  // there are styles to name them (the texts of other files draw as under a
  // style that is not there).
  if (prepared.Model().Styles.empty()) return 0;
  prepared.SetDrawingFonts(true);
  DXF::DrawDrawing(surface, prepared, "");
  return 0;
}
