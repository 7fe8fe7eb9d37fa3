// Loading speed and peak memory of large generated drawings.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "bench/drawing_generator.h"
#include "bench/heap_counter.h"
#include "dxf/loader.h"

namespace {

// Generated files are written once per run into the temporary folder.
const std::string& DrawingFile(dxfwriter::Dialect dialect, int megabytes) {
  static std::map<std::pair<int, int>, std::string> files;
  std::string& path = files[{static_cast<int>(dialect), megabytes}];
  if (path.empty()) {
    path = "/tmp/pellorin-bench-" + std::string(dialect == dxfwriter::Dialect::R12 ? "r12-" : "r2000-") +
           std::to_string(megabytes) + "mb.dxf";
    std::ofstream(path, std::ios::binary) << GenerateDrawing(dialect, static_cast<size_t>(megabytes) * 1000 * 1000);
  }
  return path;
}

void LoadGeneratedDrawing(benchmark::State& state, dxfwriter::Dialect dialect) {
  const int megabytes = static_cast<int>(state.range(0));
  const std::string& path = DrawingFile(dialect, megabytes);
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const auto bytes = static_cast<double>(file.tellg());
  double peakRatio = 0;
  size_t entities = 0;
  for (auto _ : state) {
    DXF::DxfReader reader;
    DXF::DxfDrawing drawing;
    const size_t before = heap::InUse();
    heap::ResetPeak();
    const DXF::LoadResult result = DXF::LoadDrawing(reader, path, drawing);
    // The file's own bytes are held in pages outside operator new.
    peakRatio = (static_cast<double>(heap::Peak() - before) + bytes) / bytes;
    entities = drawing.Entities.size();
    if (!result.Loaded()) state.SkipWithError(result.Message.c_str());
    state.PauseTiming();  // freeing the model is not part of the load
    drawing = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());  // printed in MiB/s
  // The speed in MB/s (10^6 bytes a second), the unit the targets are given in.
  state.counters["MB_per_second"] =
      benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["peak_memory_x_file"] = peakRatio;
  state.counters["entities"] = static_cast<double>(entities);
}

void BM_LoadR12(benchmark::State& state) { LoadGeneratedDrawing(state, dxfwriter::Dialect::R12); }
void BM_LoadR2000(benchmark::State& state) { LoadGeneratedDrawing(state, dxfwriter::Dialect::R2000); }

}  // namespace

BENCHMARK(BM_LoadR12)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadR2000)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
