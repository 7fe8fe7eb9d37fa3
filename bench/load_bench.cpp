// Loading speed and peak memory of large generated drawings.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/drawing_generator.h"
#include "bench/heap_counter.h"
#include "dxf/loader.h"

namespace {

// The generated drawings, each written once per run into a folder of the
// run's own that is removed with them when the run ends.
class GeneratedDrawings {
 public:
  GeneratedDrawings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~GeneratedDrawings() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  GeneratedDrawings(const GeneratedDrawings&) = delete;
  GeneratedDrawings& operator=(const GeneratedDrawings&) = delete;

  // The file's path; empty when the folder could not be made.
  const std::string& File(dxfwriter::Dialect dialect, int megabytes, DrawingLook look) {
    std::string& path = files_[{static_cast<int>(dialect) * 2 + static_cast<int>(look), megabytes}];
    if (path.empty() && !folder_.empty()) {
      const std::string name = std::string(look == DrawingLook::LikeCad ? "cad-" : "") +
                               std::string(dialect == dxfwriter::Dialect::R12 ? "r12-" : "r2000-") +
                               std::to_string(megabytes) + "mb.dxf";
      path = (folder_ / name).string();
      std::ofstream(path, std::ios::binary)
          << GenerateDrawing(dialect, static_cast<size_t>(megabytes) * 1000 * 1000, look);
    }
    return path;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::pair<int, int>, std::string> files_;
};

const std::string& DrawingFile(dxfwriter::Dialect dialect, int megabytes, DrawingLook look) {
  static GeneratedDrawings drawings;
  return drawings.File(dialect, megabytes, look);
}

// Arguments: the file's size in MB and, for the LikeCad look, the threads
// (the plain drawings load as the machine chooses).
void LoadGeneratedDrawing(benchmark::State& state, dxfwriter::Dialect dialect, DrawingLook look = DrawingLook::Plain) {
  const int megabytes = static_cast<int>(state.range(0));
  const int threads = look == DrawingLook::LikeCad ? static_cast<int>(state.range(1)) : 0;
  const std::string& path = DrawingFile(dialect, megabytes, look);
  if (path.empty()) {
    state.SkipWithError("no temporary folder for the generated drawing");
    return;
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const auto bytes = static_cast<double>(file.tellg());
  double peakRatio = 0;
  size_t entities = 0;
  for (auto _ : state) {
    DXF::DxfReader reader;
    reader.Threads = threads;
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
// Written as CAD programs write (code-page texts, 16-digit numbers); in a warm
// process, so that bench/cold-load gives the figure a user sees.
void BM_LoadCadR12(benchmark::State& state) {
  LoadGeneratedDrawing(state, dxfwriter::Dialect::R12, DrawingLook::LikeCad);
}
void BM_LoadCadR2000(benchmark::State& state) {
  LoadGeneratedDrawing(state, dxfwriter::Dialect::R2000, DrawingLook::LikeCad);
}

}  // namespace

BENCHMARK(BM_LoadR12)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadR2000)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadCadR12)->ArgsProduct({{58}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadCadR2000)->ArgsProduct({{82}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
