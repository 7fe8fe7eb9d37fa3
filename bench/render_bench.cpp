// Redrawing a large generated drawing on a 1600 x 1200 raster surface: the
// whole drawing fitted, and zoomed in on a tenth of its width, without and
// with antialiasing, on as many threads as the machine gives and on a
// chosen number; a pan; and the snap grid of a measurement over it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <memory>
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

// The fitted view, or that view zoomed about its centre by `zoom`.
void ShowView(DXF::RasterSurface& surface, const DXF::PreparedDrawing& drawing, double zoom) {
  DXF::FitToExtents(surface, drawing);
  if (zoom == 1) return;
  const DXF::UserScale fit = DXF::ScaleOf(surface);
  if (const auto zoomed = DXF::ZoomScaleAbout(fit, zoom, fit.Left + fit.Width / 2, fit.Top + fit.Height / 2))
    DXF::ApplyScale(surface, *zoomed);
}

// Processor time of all threads of the process so far, in milliseconds.
double ProcessMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A redraw on state.range(0) threads. "all_threads_ms" is the processor
// time of a redraw summed over its threads: what the bands cost beyond one
// thread's work, whatever else the machine runs.
void RedrawOnThreads(benchmark::State& state, double zoom) {
  const LargeDrawing& drawing = HalfAMillionEntities();
  DXF::RasterSurface surface(1600, 1200);
  surface.SetDrawThreads(int(state.range(0)));
  ShowView(surface, *drawing.Prepared, zoom);
  const double before = ProcessMilliseconds();
  for (auto _ : state) {
    DXF::DrawDrawing(surface, *drawing.Prepared, "");
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["all_threads_ms"] = (ProcessMilliseconds() - before) / double(state.iterations());
  state.counters["threads"] = double(state.range(0));
}

void BM_RedrawWholeOnThreads(benchmark::State& state) { RedrawOnThreads(state, 1); }
void BM_RedrawZoomedToATenthOnThreads(benchmark::State& state) { RedrawOnThreads(state, 0.1); }

// A pan as the window makes it: 50 views, each shifted 10 pixels to the
// right of the one before, redrawn one after another on state.range(0)
// threads; "fps" counts the views drawn a second.
void PanOnThreads(benchmark::State& state, double zoom) {
  constexpr int kViews = 50, kShiftPixels = 10;
  const LargeDrawing& drawing = HalfAMillionEntities();
  DXF::RasterSurface surface(1600, 1200);
  surface.SetDrawThreads(int(state.range(0)));
  ShowView(surface, *drawing.Prepared, zoom);
  const DXF::UserScale start = DXF::ScaleOf(surface);
  for (auto _ : state) {
    DXF::UserScale view = start;
    for (int shown = 0; shown < kViews; ++shown) {
      view.Left = start.Left + float(shown * kShiftPixels) * start.Width / 1600;
      DXF::ApplyScale(surface, view);
      DXF::DrawDrawing(surface, *drawing.Prepared, "");
      benchmark::DoNotOptimize(surface.Image().constBits());
    }
  }
  state.counters["fps"] = benchmark::Counter(kViews, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = double(state.range(0));
}

void BM_PanWholeOnThreads(benchmark::State& state) { PanOnThreads(state, 1); }
void BM_PanZoomedToATenthOnThreads(benchmark::State& state) { PanOnThreads(state, 0.1); }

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
// Wall time: the threads' work ends when the last band is drawn.
BENCHMARK(BM_RedrawWholeOnThreads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_RedrawZoomedToATenthOnThreads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8);
BENCHMARK(BM_PanWholeOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_PanZoomedToATenthOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);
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
