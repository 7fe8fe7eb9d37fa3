// Redrawing a large generated drawing on a 1600 x 1200 raster surface: the
// whole drawing fitted, and zoomed in on a tenth of its width, without and
// with antialiasing; and the snap grid of a measurement over it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <string>
#include <utility>

#include "bench/drawing_generator.h"
#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "render/raster_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/snapping.h"

namespace {

struct LargeDrawing {
  std::unique_ptr<DXF::PreparedDrawing> Prepared;
};

// About half a million entities, loaded once.
const LargeDrawing& HalfAMillionEntities() {
  static LargeDrawing* drawing = [] {
    auto* loaded = new LargeDrawing;
    const std::string text = GenerateDrawing(dxfwriter::Dialect::R12, 69'000'000);
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, text, "generated", model).Loaded()) std::abort();
    loaded->Prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable));
    return loaded;
  }();
  return *drawing;
}

void Redraw(benchmark::State& state, double zoom, DXF::Antialiasing antialiasing = DXF::Antialiasing::Off) {
  const LargeDrawing& drawing = HalfAMillionEntities();
  DXF::RasterSurface surface(1600, 1200);
  surface.SetAntialiasing(antialiasing);
  DXF::FitToExtents(surface, *drawing.Prepared);
  if (zoom != 1) {
    const DXF::UserScale fit = DXF::ScaleOf(surface);
    const double centreX = fit.Left + fit.Width / 2, centreY = fit.Top + fit.Height / 2;
    if (const auto zoomed = DXF::ZoomScaleAbout(fit, zoom, centreX, centreY)) DXF::ApplyScale(surface, *zoomed);
  }
  for (auto _ : state) {
    DXF::DrawDrawing(surface, *drawing.Prepared, "");
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["entities"] = double(drawing.Prepared->Model().Entities.size());
}

void BM_RedrawWhole(benchmark::State& state) { Redraw(state, 1); }
void BM_RedrawZoomedToATenth(benchmark::State& state) { Redraw(state, 0.1); }
void BM_RedrawWholeAntialiased(benchmark::State& state) { Redraw(state, 1, DXF::Antialiasing::On); }
void BM_RedrawZoomedToATenthAntialiased(benchmark::State& state) { Redraw(state, 0.1, DXF::Antialiasing::On); }

// One MTEXT of 10 MB (wrapped paragraphs of words, in chunks), redrawn zoomed
// in on a few of its lines: the layout is the load's, a redraw maps and draws
// the lines in view.
void BM_RedrawLongMTextZoomedIn(benchmark::State& state) {
  std::string entity = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n41\n200\n";
  std::string chunk;
  for (int k = 0; entity.size() < 10'000'000; ++k) {
    chunk += k % 40 == 39 ? "words\\P" : "words ";
    if (chunk.size() >= 240) {
      entity += "3\n" + chunk + "\n";
      chunk.clear();
    }
  }
  entity += "1\nend\n0\nENDSEC\n0\nEOF\n";
  DXF::DxfReader reader;
  DXF::DxfDrawing model;
  if (!DXF::LoadDrawingFromBytes(reader, entity, "generated", model).Loaded()) std::abort();
  const DXF::PreparedDrawing prepared(std::move(model), std::move(reader.LayerTable));
  DXF::RasterSurface surface(1600, 1200);
  DXF::ApplyScale(surface, {0, 5000, 200, 150});
  for (auto _ : state) {
    DXF::DrawDrawing(surface, prepared, "");
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
}

void BM_BuildSnapGrid(benchmark::State& state) {
  const LargeDrawing& drawing = HalfAMillionEntities();
  for (auto _ : state) {
    DXF::SnapGrid grid(*drawing.Prepared);
    benchmark::DoNotOptimize(grid.PointCount());
  }
}

// A pick with the radius 8 pixels take on a 1600-pixel view of the whole drawing.
void BM_SnapPick(benchmark::State& state) {
  const LargeDrawing& drawing = HalfAMillionEntities();
  const DXF::SnapGrid grid(*drawing.Prepared);
  const DXF::Box& box = drawing.Prepared->Extents();
  const double radius = 8 * (box.MaxX - box.MinX) / 1600;
  double step = 0;
  for (auto _ : state) {
    step = step >= 1 ? 0 : step + 0.001;
    const DXF::Point at{box.MinX + step * (box.MaxX - box.MinX), box.MinY + (1 - step) * (box.MaxY - box.MinY)};
    benchmark::DoNotOptimize(grid.Nearest(at, radius));
  }
}

}  // namespace

BENCHMARK(BM_RedrawWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawZoomedToATenth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawWholeAntialiased)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawZoomedToATenthAntialiased)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawLongMTextZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSnapGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapPick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
