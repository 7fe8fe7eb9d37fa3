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
#include "view/fit_view.h"
#include "view/sheet_scale.h"
#include "view/snapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DXF::DxfReader reader;
  DXF::DxfDrawing drawing;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)DXF::LoadDrawingFromBytes(reader, bytes, "fuzz.dxf", drawing);
  const DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  DXF::RecordingSurface surface(400, 300);
  surface.KeepAtMost = 10000;
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "");
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::Black});
  // The snap points of the drawing and of what it inserts, picked at its
  // corners and centre; a sheet of it at 1:100 in its units.
  const DXF::SnapGrid snaps(prepared);
  const DXF::Box& box = prepared.Extents();
  for (const DXF::Point at : {DXF::Point{box.MinX, box.MinY}, DXF::Point{box.MaxX, box.MaxY},
                              DXF::Point{(box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2}})
    (void)snaps.Nearest(at, (box.MaxX - box.MinX) / 50);
  (void)DXF::ScaledSheetView(box, 277, 190, 100, prepared.Model().Units);
  return 0;
}
