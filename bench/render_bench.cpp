// Redrawing a large generated drawing on a 1600 x 1200 raster surface: the
// whole drawing fitted, and zoomed in on a tenth of its width, without and
// with antialiasing, on as many threads as the machine gives and on a
// chosen number; Japanese texts that Qt lays out; a pan; and the snap grid
// of a measurement over it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "bench/drawing_generator.h"
#include "dxf/loader.h"
#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/geometry.h"
#include "render/layout_drawing.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/view_scale.h"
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

// A hundred thousand texts (TEXT and MTEXT) on a grid, loaded once and
// measured by the fonts that draw them.
const LargeDrawing& AHundredThousandTexts() {
  static LargeDrawing* drawing = [] {
    auto* loaded = new LargeDrawing;
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, GenerateTextDrawing(100'000), "texts", model).Loaded()) std::abort();
    loaded->Prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable),
                                                              DXF::SurfaceTextSettings(false));
    return loaded;
  }();
  return *drawing;
}

// The 58 MB R12 drawing written as CAD programs write a plan, as pellorin-render
// loads it (texts measured by the fonts that draw them): the file of
// PELLORIN_CAD_DRAWING where it names one; else one generated alike.
const LargeDrawing& LikeCadPlan() {
  static LargeDrawing* drawing = [] {
    auto* loaded = new LargeDrawing;
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    const std::string path = qgetenv("PELLORIN_CAD_DRAWING").toStdString();
    const bool loadedFile =
        !path.empty() && std::filesystem::exists(path) && DXF::LoadDrawing(reader, path, model).Loaded();
    if (!loadedFile) {
      reader = DXF::DxfReader();
      model = DXF::DxfDrawing();
      const std::string text = GenerateDrawing(dxfwriter::Dialect::R12, 58'000'000, DrawingLook::LikeCad);
      if (!DXF::LoadDrawingFromBytes(reader, text, "generated", model).Loaded()) std::abort();
    }
    loaded->Prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable),
                                                              DXF::SurfaceTextSettings(false));
    return loaded;
  }();
  return *drawing;
}

// CAD colours and linetypes, with lineweights: what a drawing costs drawn as CAD programs plot it.
constexpr DXF::ColorChoice kCadOptions{DXF::ColorScheme::Cad, DXF::Background::White, true};

void Redraw(benchmark::State& state, const LargeDrawing& drawing, double zoom,
            DXF::Antialiasing antialiasing = DXF::Antialiasing::Off, const DXF::ColorChoice& colors = {}) {
  DXF::RasterSurface surface(1600, 1200);
  surface.SetAntialiasing(antialiasing);
  DXF::FitToExtents(surface, *drawing.Prepared);
  if (zoom != 1) {
    const DXF::UserScale fit = DXF::ScaleOf(surface);
    const double centreX = fit.Left + fit.Width / 2, centreY = fit.Top + fit.Height / 2;
    if (const auto zoomed = DXF::ZoomScaleAbout(fit, zoom, centreX, centreY)) DXF::ApplyScale(surface, *zoomed);
  }
  for (auto _ : state) {
    DXF::DrawDrawing(surface, *drawing.Prepared, "", colors);
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["entities"] = double(drawing.Prepared->Model().Entities.size());
}

void BM_RedrawWhole(benchmark::State& state) { Redraw(state, HalfAMillionEntities(), 1); }
void BM_RedrawZoomedToATenth(benchmark::State& state) { Redraw(state, HalfAMillionEntities(), 0.1); }
void BM_RedrawWholeAntialiased(benchmark::State& state) {
  Redraw(state, HalfAMillionEntities(), 1, DXF::Antialiasing::On);
}
void BM_RedrawZoomedToATenthAntialiased(benchmark::State& state) {
  Redraw(state, HalfAMillionEntities(), 0.1, DXF::Antialiasing::On);
}
// Texts: the whole grid (each text a few pixels long), a tenth of it (about
// a thousand legible texts) and a hundredth, in the one face and in the
// drawing's fonts.
void RedrawTexts(benchmark::State& state, double zoom, bool drawingFonts, const DXF::ColorChoice& colors = {}) {
  const LargeDrawing& drawing = AHundredThousandTexts();
  drawing.Prepared->SetDrawingFonts(drawingFonts);
  Redraw(state, drawing, zoom, DXF::Antialiasing::Off, colors);
}
void BM_RedrawTextsWhole(benchmark::State& state) { RedrawTexts(state, 1, false); }
void BM_RedrawTextsZoomedToATenth(benchmark::State& state) { RedrawTexts(state, 0.1, false); }
void BM_RedrawTextsZoomedToAHundredth(benchmark::State& state) { RedrawTexts(state, 0.01, false); }
void BM_RedrawTextsWholeInTheDrawingsFonts(benchmark::State& state) { RedrawTexts(state, 1, true); }
void BM_RedrawTextsZoomedToATenthInTheDrawingsFonts(benchmark::State& state) { RedrawTexts(state, 0.1, true); }
void BM_RedrawTextsWholeWithCadOptions(benchmark::State& state) { RedrawTexts(state, 1, false, kCadOptions); }
void BM_RedrawTextsZoomedToATenthWithCadOptions(benchmark::State& state) {
  RedrawTexts(state, 0.1, false, kCadOptions);
}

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
void RedrawOnThreads(benchmark::State& state, double zoom, const LargeDrawing& drawing = HalfAMillionEntities(),
                     const DXF::ColorChoice& colors = {}) {
  DXF::RasterSurface surface(1600, 1200);
  surface.SetDrawThreads(int(state.range(0)));
  ShowView(surface, *drawing.Prepared, zoom);
  // The view was drawn once before, as a window's view is when it is redrawn.
  DXF::DrawDrawing(surface, *drawing.Prepared, "", colors);
  const double before = ProcessMilliseconds();
  for (auto _ : state) {
    DXF::DrawDrawing(surface, *drawing.Prepared, "", colors);
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["all_threads_ms"] = (ProcessMilliseconds() - before) / double(state.iterations());
  state.counters["threads"] = double(state.range(0));
}

// The first picture of a drawing just opened: a fresh surface each time,
// which has made no glyph masks yet.
void BM_FirstPictureOfCadPlanOnThreads(benchmark::State& state) {
  const DXF::PreparedDrawing& plan = *LikeCadPlan().Prepared;
  const double before = ProcessMilliseconds();
  for (auto _ : state) {
    DXF::RasterSurface surface(1600, 1200);
    surface.SetDrawThreads(int(state.range(0)));
    ShowView(surface, plan, 1);
    DXF::DrawDrawing(surface, plan, "");
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["all_threads_ms"] = (ProcessMilliseconds() - before) / double(state.iterations());
  state.counters["threads"] = double(state.range(0));
}

// Twenty thousand narrowed texts in Japanese on a square grid, which Qt
// lays out in a fallback font: a redraw in bands lays them out again on its
// threads, one thread keeps them laid out.
const LargeDrawing& TwentyThousandJapaneseTexts() {
  static LargeDrawing* drawing = [] {
    auto* loaded = new LargeDrawing;
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 20'000; ++k)
      text += "0\nTEXT\n8\n0\n10\n" + std::to_string(60 * (k % 60)) + "\n20\n" + std::to_string(12 * (k / 60)) +
              "\n40\n6\n41\n0.8\n1\n\xE5\x8F\xB0\xE6\x89\x80 " + std::to_string(k) + "\n";
    text += "0\nENDSEC\n0\nEOF\n";
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, text, "japanese", model).Loaded()) std::abort();
    loaded->Prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable),
                                                              DXF::SurfaceTextSettings(false));
    return loaded;
  }();
  return *drawing;
}

// The CAD plan on the one sheet of an old file, in four viewports of 200 x
// 150 on the paper, each showing a quarter of the plan whole: as much of the
// model as one fitted view of it, seen through four clips.
const LargeDrawing& CadPlanInFourViewports() {
  static LargeDrawing* drawing = [] {
    const DXF::Box plan = LikeCadPlan().Prepared->Extents();
    std::string text = GenerateDrawing(dxfwriter::Dialect::R12, 58'000'000, DrawingLook::LikeCad);
    const size_t end = text.rfind("ENDSEC");
    if (end == std::string::npos) std::abort();
    std::string viewports;
    const double quarterWidth = (plan.MaxX - plan.MinX) / 2, quarterHeight = (plan.MaxY - plan.MinY) / 2;
    for (int k = 0; k < 4; ++k) {
      const double viewX = plan.MinX + quarterWidth * (0.5 + k % 2), viewY = plan.MinY + quarterHeight * (0.5 + k / 2);
      viewports += "VIEWPORT\n8\n0\n67\n1\n10\n" + std::to_string(110 + 210 * (k % 2)) + "\n20\n" +
                   std::to_string(85 + 160 * (k / 2)) + "\n40\n200\n41\n150\n68\n1\n69\n" + std::to_string(k + 2) +
                   "\n12\n" + std::to_string(viewX) + "\n22\n" + std::to_string(viewY) + "\n45\n" +
                   std::to_string(std::max(quarterHeight, quarterWidth * 0.75)) + "\n0\n";
    }
    text.insert(end, viewports);
    auto* loaded = new LargeDrawing;
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, text, "sheet", model).Loaded() || model.Layouts.size() != 1) std::abort();
    loaded->Prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(reader.LayerTable),
                                                              DXF::SurfaceTextSettings(false));
    return loaded;
  }();
  return *drawing;
}

// The sheet fitted as the window fits it, against BM_RedrawCadPlanOnThreads.
void BM_RedrawCadPlanSheetOfFourViewports(benchmark::State& state) {
  const DXF::PreparedDrawing& sheet = *CadPlanInFourViewports().Prepared;
  DXF::RasterSurface surface(1600, 1200);
  const DXF::Box paper = DXF::SheetExtents(sheet, sheet.Model().Layouts[0]);
  if (const auto fit = DXF::FitScale(paper, surface.Width(), surface.Height(), 1600, 1200)) DXF::ApplyScale(surface, *fit);
  for (auto _ : state) {
    DXF::DrawLayout(surface, sheet, 0, sheet.OwnLayerStates());
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
}

void BM_RedrawWholeOnThreads(benchmark::State& state) { RedrawOnThreads(state, 1); }
void BM_RedrawZoomedToATenthOnThreads(benchmark::State& state) { RedrawOnThreads(state, 0.1); }
void BM_RedrawCadPlanOnThreads(benchmark::State& state) { RedrawOnThreads(state, 1, LikeCadPlan()); }
void BM_RedrawCadPlanZoomedToATenthOnThreads(benchmark::State& state) { RedrawOnThreads(state, 0.1, LikeCadPlan()); }
void BM_RedrawCadPlanOnThreadsWithCadOptions(benchmark::State& state) {
  RedrawOnThreads(state, 1, LikeCadPlan(), kCadOptions);
}
void BM_RedrawCadPlanZoomedToATenthOnThreadsWithCadOptions(benchmark::State& state) {
  RedrawOnThreads(state, 0.1, LikeCadPlan(), kCadOptions);
}
// CAD colours and linetypes alone, without lineweights: which of the two costs what.
void BM_RedrawCadPlanZoomedToATenthOnThreadsInCadColours(benchmark::State& state) {
  RedrawOnThreads(state, 0.1, LikeCadPlan(), {DXF::ColorScheme::Cad, DXF::Background::White});
}
// Zoomed to a tenth, some 800 of the texts show, 13 pixels high.
void BM_RedrawJapaneseTextsOnThreads(benchmark::State& state) {
  RedrawOnThreads(state, 0.1, TwentyThousandJapaneseTexts());
}

// A pan as the window makes it: 50 views, each shifted 10 pixels to the
// right of the one before, redrawn one after another on state.range(0)
// threads; "fps" counts the views drawn a second.
void PanOnThreads(benchmark::State& state, double zoom, const LargeDrawing& drawing = HalfAMillionEntities()) {
  constexpr int kViews = 50, kShiftPixels = 10;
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

// A wheel turned in on the plan as the window zooms it: ten notches from the
// fitted view to about a tenth of its width, each view redrawn, on
// state.range(0) threads; "fps" counts the views drawn a second.
void BM_ZoomCadPlanOnThreads(benchmark::State& state) {
  constexpr int kNotches = 10;
  constexpr float kNotchScale = 0.8f;
  const DXF::PreparedDrawing& plan = *LikeCadPlan().Prepared;
  DXF::RasterSurface surface(1600, 1200);
  surface.SetDrawThreads(int(state.range(0)));
  ShowView(surface, plan, 1);
  const DXF::UserScale fitted = DXF::ScaleOf(surface);
  for (auto _ : state) {
    DXF::UserScale view = fitted;
    for (int notch = 0; notch < kNotches; ++notch) {
      // About a point a third of the way across and down, as under the mouse.
      const float pointX = fitted.Left + fitted.Width / 3, pointY = fitted.Top + fitted.Height / 3;
      view = {pointX - (pointX - view.Left) * kNotchScale, pointY - (pointY - view.Top) * kNotchScale,
              view.Width * kNotchScale, view.Height * kNotchScale};
      DXF::ApplyScale(surface, view);
      DXF::DrawDrawing(surface, plan, "");
      benchmark::DoNotOptimize(surface.Image().constBits());
    }
  }
  state.counters["fps"] = benchmark::Counter(kNotches, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["threads"] = double(state.range(0));
}

void BM_PanWholeOnThreads(benchmark::State& state) { PanOnThreads(state, 1); }
void BM_PanZoomedToATenthOnThreads(benchmark::State& state) { PanOnThreads(state, 0.1); }
void BM_PanCadPlanOnThreads(benchmark::State& state) { PanOnThreads(state, 1, LikeCadPlan()); }

// What opening the plan costs once it is read: its facts, boxes, text
// layouts and grid worked out, on state.range(0) threads.
void BM_PrepareCadPlanOnThreads(benchmark::State& state) {
  const DXF::PreparedDrawing& plan = *LikeCadPlan().Prepared;
  setenv("PELLORIN_THREADS", std::to_string(state.range(0)).c_str(), 1);
  for (auto _ : state) {
    state.PauseTiming();
    DXF::DxfDrawing model = plan.Model();
    std::vector<DXF::DxfLayer> layers = plan.Layers();
    state.ResumeTiming();
    auto prepared = std::make_unique<DXF::PreparedDrawing>(std::move(model), std::move(layers),
                                                           DXF::SurfaceTextSettings(false));
    benchmark::DoNotOptimize(prepared->Extents());
    state.PauseTiming();  // the drawing is let go out of the timing
    prepared.reset();
    state.ResumeTiming();
  }
  unsetenv("PELLORIN_THREADS");
  state.counters["threads"] = double(state.range(0));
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

// Twenty thousand hatches on a grid of 200 x 100 cells 10 units wide: every
// other one solid, the rest a 45-degree pattern of lines 0.5 apart; every
// fifth holds an island, and every seventh's corners are arcs.
std::string TwentyThousandHatchesText() {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  const auto add = [&text](int code, double value) {
    text += std::to_string(code);
    text += '\n';
    text += std::to_string(value);
    text += '\n';
  };
  const auto square = [&](double x, double y, double side, int flags) {
    add(92, flags);
    add(72, 0);
    add(73, 1);
    add(93, 4);
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
      add(10, x + dx * side);
      add(20, y + dy * side);
    }
    add(97, 0);
  };
  const auto rounded = [&](double x, double y) {
    add(92, 1);
    add(93, 8);
    for (int corner = 0; corner < 4; ++corner) {
      const double cx = x + (corner == 1 || corner == 2 ? 7 : 1), cy = y + (corner >= 2 ? 7 : 1);
      const double start = 180 + 90 * corner, turn = DXF::kPi / 180;
      add(72, 1);
      add(10, cx + std::cos(start * turn - DXF::kHalfPi));
      add(20, cy + std::sin(start * turn - DXF::kHalfPi));
      add(11, cx + std::cos(start * turn));
      add(21, cy + std::sin(start * turn));
      add(72, 2);
      add(10, cx);
      add(20, cy);
      add(40, 1);
      add(50, start);
      add(51, start + 90);
      add(73, 1);
    }
    add(97, 0);
  };
  for (int k = 0; k < 20'000; ++k) {
    const double x = 10.0 * (k % 200), y = 10.0 * (k / 200);
    const bool solid = k % 2 == 0, island = k % 5 == 0;
    text += "0\nHATCH\n8\n0\n62\n" + std::to_string(1 + k % 7) + "\n2\n" + (solid ? "SOLID" : "ANSI31") + "\n";
    add(70, solid ? 1 : 0);
    add(91, island ? 2 : 1);
    if (k % 7 == 0)
      rounded(x, y);
    else
      square(x, y, 8, 3);
    if (island) square(x + 3, y + 3, 2, 2);
    add(75, 0);
    add(76, 1);
    if (!solid) {
      add(52, 0);
      add(41, 1);
      add(78, 1);
      add(53, 45);
      add(43, 0);
      add(44, 0);
      add(45, -0.353553);
      add(46, 0.353553);
      add(79, 0);
    }
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

const DXF::PreparedDrawing& TwentyThousandHatches() {
  static DXF::PreparedDrawing* drawing = [] {
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, TwentyThousandHatchesText(), "hatches", model).Loaded()) std::abort();
    return new DXF::PreparedDrawing(std::move(model), std::move(reader.LayerTable));
  }();
  return *drawing;
}

// The hatches fitted (their patterns finer than a pixel), and zoomed in on a
// tenth of the width, where the pattern lines are drawn.
void RedrawHatches(benchmark::State& state, double zoom) {
  const DXF::PreparedDrawing& drawing = TwentyThousandHatches();
  DXF::RasterSurface surface(1600, 1200);
  DXF::FitToExtents(surface, drawing);
  if (zoom != 1) {
    const DXF::UserScale fit = DXF::ScaleOf(surface);
    if (const auto zoomed = DXF::ZoomScaleAbout(fit, zoom, fit.Left + fit.Width / 2, fit.Top + fit.Height / 2))
      DXF::ApplyScale(surface, *zoomed);
  }
  for (auto _ : state) {
    DXF::DrawDrawing(surface, drawing, "");
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
  state.counters["entities"] = double(drawing.Model().Entities.size());
}

void BM_RedrawTwentyThousandHatches(benchmark::State& state) { RedrawHatches(state, 1); }
void BM_RedrawTwentyThousandHatchesZoomedToATenth(benchmark::State& state) { RedrawHatches(state, 0.1); }

}  // namespace

BENCHMARK(BM_RedrawTwentyThousandHatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTwentyThousandHatchesZoomedToATenth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawZoomedToATenth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawWholeAntialiased)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawZoomedToATenthAntialiased)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsZoomedToATenth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsZoomedToAHundredth)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsWholeInTheDrawingsFonts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsZoomedToATenthInTheDrawingsFonts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsWholeWithCadOptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawTextsZoomedToATenthWithCadOptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RedrawLongMTextZoomedIn)->Unit(benchmark::kMillisecond);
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
BENCHMARK(BM_RedrawCadPlanSheetOfFourViewports)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RedrawCadPlanOnThreads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_RedrawCadPlanOnThreadsWithCadOptions)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(4)
    ->Arg(8);
BENCHMARK(BM_RedrawCadPlanZoomedToATenthOnThreadsWithCadOptions)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(4)
    ->Arg(8);
BENCHMARK(BM_RedrawCadPlanZoomedToATenthOnThreadsInCadColours)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(4);
BENCHMARK(BM_FirstPictureOfCadPlanOnThreads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_RedrawCadPlanZoomedToATenthOnThreads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8);
BENCHMARK(BM_RedrawJapaneseTextsOnThreads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_PanCadPlanOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_ZoomCadPlanOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(4)->Arg(8);
BENCHMARK(BM_PanWholeOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_PanZoomedToATenthOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);
BENCHMARK(BM_PrepareCadPlanOnThreads)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(8);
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
