// Feeds arbitrary bytes to the whole reading path and draws what was read,
// fitted as the window fits it, on a recording surface; and on a small
// raster surface on one thread and in bands on three, whose images must be
// the same, pixel for pixel.

#include <QGuiApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "render/raster_surface.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace {

constexpr size_t kMostCallsCompared = 100'000;

QImage DrawnOnRaster(const DXF::PreparedDrawing& prepared, int threads) {
  DXF::RasterSurface surface(96, 72);
  surface.SetDrawThreads(threads);
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::White});
  return surface.Image().copy();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts need an application; the offscreen one needs no display. It is
  // never destroyed: at the process's end Qt's own globals may be gone first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  alignas(QGuiApplication) static unsigned char application[sizeof(QGuiApplication)];
  new (application) QGuiApplication(*argc, *argv);
  return 0;
}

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
  // The images are compared where that is cheap: a drawing that spends the
  // whole block budget takes seconds a redraw here.
  const bool cheap = surface.CallCount < kMostCallsCompared;
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::Black});
  if (cheap && DrawnOnRaster(prepared, 1) != DrawnOnRaster(prepared, 3)) std::abort();
  return 0;
}
