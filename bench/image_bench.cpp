// Redrawing a drawing that shows a photograph of 4000 x 3000 pixels on a
// 1600 x 1200 raster surface: fitted, where the copy scaled to the screen is
// made at the first redraw and drawn from then on; zoomed in, where the part
// in view is drawn from the file's own pixels; and at a new zoom level every
// time, which scales the image again at each redraw.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "dxf/loader.h"
#include "raster/raster_surface.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

namespace {

// A gradient, so that scaling has work to do on every pixel.
QImage Photograph() {
  QImage image(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
  }
  return image;
}

// The drawing and its photograph in a temporary folder, loaded once and
// removed when the benchmarks end.
class PhotographDrawing {
 public:
  PhotographDrawing() {
    std::string folder = (std::filesystem::temp_directory_path() / "pellorin-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    folder_ = folder;
    if (!Photograph().save(QString::fromStdString((folder_ / "photo.png").string()))) std::abort();
    const std::string path = (folder_ / "plan.dxf").string();
    std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n0\nIMAGE\n8\n0\n10\n0\n20\n0\n11\n0.01\n21\n0\n12\n0\n22\n0.01\n"
                           "13\n4000\n23\n3000\n340\n2A\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2A\n1\n"
                           "photo.png\n0\nENDSEC\n0\nEOF\n";
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawing(reader, path, model).Loaded() || !model.Problems.empty()) std::abort();
    prepared_ = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable));
  }
  ~PhotographDrawing() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  PhotographDrawing(const PhotographDrawing&) = delete;
  PhotographDrawing& operator=(const PhotographDrawing&) = delete;
  const DXF::PreparedDrawing& Prepared() const { return *prepared_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<DXF::PreparedDrawing> prepared_;
};

const DXF::PreparedDrawing& Drawing() {
  static const PhotographDrawing drawing;
  return drawing.Prepared();
}

// Redraws at the fit times each of `zooms` in turn, about the centre.
void Redraw(benchmark::State& state, std::initializer_list<double> zooms) {
  const DXF::PreparedDrawing& drawing = Drawing();
  DXF::RasterSurface surface(1600, 1200);
  DXF::FitToExtents(surface, drawing);
  const DXF::UserScale fit = DXF::ScaleOf(surface);
  const double centreX = fit.Left + fit.Width / 2, centreY = fit.Top + fit.Height / 2;
  DXF::DrawDrawing(surface, drawing, "");  // the first redraw reads the file
  for (auto _ : state) {
    for (const double zoom : zooms) {
      if (const auto zoomed = DXF::ZoomScaleAbout(fit, zoom, centreX, centreY)) DXF::ApplyScale(surface, *zoomed);
      DXF::DrawDrawing(surface, drawing, "");
      benchmark::DoNotOptimize(surface.Image().constBits());
    }
  }
  if (!surface.ImageProblems().empty()) state.SkipWithError(surface.ImageProblems()[0].c_str());
}

void BM_RedrawFittedImage(benchmark::State& state) { Redraw(state, {1}); }
void BM_RedrawImageZoomedToATenth(benchmark::State& state) { Redraw(state, {0.1}); }
void BM_RedrawImageAtTwoZoomLevelsInTurn(benchmark::State& state) { Redraw(state, {1, 0.9}); }

}  // namespace

BENCHMARK(BM_RedrawFittedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawImageZoomedToATenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawImageAtTwoZoomLevelsInTurn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
