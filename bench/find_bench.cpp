// Finding words among the hundred thousand texts of the text drawing (TEXT
// and MTEXT on a grid): reading its texts once, then each search.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/drawing_generator.h"
#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "view/text_search.h"

namespace {

const DXF::PreparedDrawing& AHundredThousandTexts() {
  static const DXF::PreparedDrawing* drawing = [] {
    DXF::DxfReader reader;
    DXF::DxfDrawing model;
    if (!DXF::LoadDrawingFromBytes(reader, GenerateTextDrawing(100'000), "texts", model).Loaded()) std::abort();
    return new DXF::PreparedDrawing(std::move(model), std::move(reader.LayerTable));
  }();
  return *drawing;
}

void BM_IndexTexts(benchmark::State& state) {
  const DXF::PreparedDrawing& drawing = AHundredThousandTexts();
  for (auto _ : state) {
    const DXF::TextIndex index(drawing);
    benchmark::DoNotOptimize(index.Places().data());
  }
}
BENCHMARK(BM_IndexTexts)->Unit(benchmark::kMillisecond);

// A query that one text holds, one that every text does (the places kept
// are capped), one that none does, and two words.
void BM_Find(benchmark::State& state, const char* query) {
  static const DXF::TextIndex index(AHundredThousandTexts());
  size_t found = 0;
  for (auto _ : state) {
    const DXF::TextMatches matches = index.Find(query);
    found = matches.Total;
    benchmark::DoNotOptimize(matches.Places.data());
  }
  state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(BM_Find, OneText, "room 74219")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, EveryText, "ROOM")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, NoText, "valve")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, TwoWords, "level 7 room 3")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
