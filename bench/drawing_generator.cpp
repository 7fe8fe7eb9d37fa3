#include "bench/drawing_generator.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace dxfwriter;

namespace {

constexpr int kLayers = 64;
constexpr int kBlocks = 32;
constexpr double kExtent = 100000;

class Random {
 public:
  double Uniform(double low, double high) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + (high - low) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  int Below(int n) { return static_cast<int>(Uniform(0, n)) % n; }

 private:
  uint64_t state_ = 42;
};

std::string LayerName(int i) { return "LAYER_" + std::to_string(i); }
std::string BlockName(int i) { return "PART_" + std::to_string(i); }

void WriteBlocks(DxfWriter& w, Random& random) {
  for (int b = 0; b < kBlocks; ++b) {
    w.BeginBlock(BlockName(b));
    w.Line({"0"}, {0, 0}, {random.Uniform(10, 50), 0});
    w.Circle({"0"}, {5, 5}, random.Uniform(1, 5));
    w.Arc({"0"}, {0, 0}, 20, 0, random.Uniform(30, 300));
    w.Text({"0"}, {0, -5}, 2, std::string("P").append(std::to_string(b)));
    if (b % 4 != 0) w.Insert({"0"}, BlockName(b - 1), {30, 30}, 0.5, 0.5, 45);  // nested up to three deep
    w.EndBlock();
  }
}

// A dimension and the anonymous block that draws it, placed where it stands.
void WriteDimension(DxfWriter& w, DxfWriter& blocks, const Style& style, Point at, int index) {
  const std::string name = "*D" + std::to_string(index);
  const Point end{at.X + 100, at.Y};
  blocks.BeginBlock(name);
  blocks.Line({"0"}, at, {at.X, at.Y - 12});
  blocks.Line({"0"}, end, {end.X, end.Y - 12});
  blocks.Line({"0"}, {at.X, at.Y - 10}, {end.X, end.Y - 10});
  blocks.Text({"0"}, {at.X + 40, at.Y - 8}, 4, "100");
  blocks.EndBlock();
  w.Dimension(style, name, {end.X, at.Y - 10}, {at.X + 50, at.Y - 8}, at, end);
}

void WriteEntity(DxfWriter& w, DxfWriter& blocks, Random& random, int index) {
  const Style style(LayerName(random.Below(kLayers)), index % 5 == 0 ? random.Below(16) : 256);
  const Point at{random.Uniform(0, kExtent), random.Uniform(0, kExtent)};
  switch (index % 10) {
    case 0:
    case 1:
    case 2:
      w.Line(style, at, {at.X + random.Uniform(-200, 200), at.Y + random.Uniform(-200, 200)});
      break;
    case 3:
      w.Circle(style, at, random.Uniform(1, 100));
      break;
    case 4:
      w.Arc(style, at, random.Uniform(1, 100), random.Uniform(0, 360), random.Uniform(0, 360));
      break;
    case 5:
      w.Ellipse(style, at, {random.Uniform(10, 80), random.Uniform(-20, 20)}, 0.5, 0, 6.283185307179586);
      break;
    case 6:
      w.Text(style, at, random.Uniform(2, 20), "Note " + std::to_string(index), random.Uniform(0, 90));
      break;
    case 7:
      w.Insert(style, BlockName(random.Below(kBlocks)), at, random.Uniform(0.5, 2), random.Uniform(0.5, 2),
               random.Uniform(0, 360));
      break;
    case 8: {
      std::vector<Point> vertices;
      for (int v = 0; v < 6; ++v) vertices.push_back({at.X + random.Uniform(0, 100), at.Y + random.Uniform(0, 100)});
      w.Polyline(style, vertices, index % 3 == 0);
      break;
    }
    default:
      WriteDimension(w, blocks, style, at, index);
      break;
  }
}

}  // namespace

std::string GenerateDrawing(Dialect dialect, size_t targetBytes) {
  DxfWriter w(dialect);
  Random random;
  w.Header();
  std::vector<WrittenLayer> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back({LayerName(i), 1 + i % 15, i % 7 == 0 ? "HIDDEN" : "CONTINUOUS"});
  w.Tables(layers);
  // The entities are written first, beside the blocks of their dimensions,
  // and put after the BLOCKS section.
  DxfWriter entities(dialect, 0x100000), blocks(dialect, 0x2000000);
  WriteBlocks(blocks, random);
  const size_t written = w.Size();
  for (int index = 0; written + entities.Size() + blocks.Size() < targetBytes; ++index)
    WriteEntity(entities, blocks, random, index);
  w.BeginSection("BLOCKS");
  w.Append(blocks.Take());
  w.EndSection();
  w.BeginSection("ENTITIES");
  w.Append(entities.Take());
  w.EndSection();
  return w.Finish();
}

namespace {

void WriteTextStyles(DxfWriter& w) {
  w.BeginSection("TABLES");
  w.Pair(0, "TABLE");
  w.Pair(2, "STYLE");
  w.Pair(70, 3);
  const char* fonts[][2] = {{"STANDARD", "txt"}, {"NOTES", "arial.ttf"}, {"TITLES", "romans.shx"}};
  for (const auto& [name, font] : fonts) {
    w.Pair(0, "STYLE");
    w.Pair(2, name);
    w.Pair(70, 0);
    w.Pair(3, font);
  }
  w.Pair(0, "ENDTAB");
  w.EndSection();
}

// One text of the grid at `at`, of the kind `index` picks.
void WriteGridText(DxfWriter& w, Point at, int index) {
  const std::string label = "Room " + std::to_string(index);
  const char* styles[] = {"STANDARD", "NOTES", "TITLES"};
  if (index % 4 == 3) {
    w.Pair(0, "MTEXT");
    w.Pair(8, "0");
    w.Pair(10, at.X);
    w.Pair(20, at.Y);
    w.Pair(40, 2.0);
    w.Pair(71, 5);
    w.Pair(7, styles[index % 3]);
    w.Pair(1, label + "\\PLevel " + std::to_string(index % 40));
    return;
  }
  w.Pair(0, "TEXT");
  w.Pair(8, "0");
  w.Pair(10, at.X);
  w.Pair(20, at.Y);
  w.Pair(40, 2.0);
  w.Pair(1, label);
  if (index % 4 == 0) return;
  w.Pair(7, styles[index % 3]);
  w.Pair(72, index % 4 == 1 ? 1 : index % 8 == 2 ? 4 : 5);
  if (index % 8 == 2) w.Pair(41, 0.8);
  w.Pair(11, at.X + 8);
  w.Pair(21, at.Y);
}

}  // namespace

std::string GenerateTextDrawing(int count) {
  DxfWriter w(Dialect::R12);
  w.Header();
  WriteTextStyles(w);
  w.BeginSection("ENTITIES");
  int side = 1;
  while (side * side < count) ++side;
  for (int index = 0; index < count; ++index)
    WriteGridText(w, {10.0 * (index % side), 10.0 * (index / side)}, index);
  w.EndSection();
  return w.Finish();
}
