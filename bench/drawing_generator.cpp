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

// The LikeCad look. Names and texts hold Windows-1252 bytes (Ä, Ö,
// Ü, ß, ä, ±, °, Ø), as files of R2000 and
// before keep them.
namespace cad {

constexpr int kLayers = 120;
constexpr int kBlocks = 205;
const char* const kLinetypes[] = {"CONTINUOUS", "HIDDEN", "CENTER", "DASHED", "PHANTOM", "DOT", "DASHDOT", "BORDER"};
const char* const kLayerStems[] = {"Wand_Au\xDF" "en_", "Ebene_\xDC" "berbau_", "Bema\xDFung_", "T\xFCren_",
                                   "Geb\xE4ude_", "M\xF6" "bel_", "Elektro_", "Schnitt_\xD6" "ffnung_"};
const char* const kBlockStems[] = {"T\xFCr_", "Fenster_\xD6" "ffnung_", "St\xFCtze_", "Gel\xE4nder_", "Achse_"};
const char* const kTexts[] = {"\xD8 12,5 \xB1 0,1",   "Ma\xDF ", "\xDC", "Raum ", "Neigung 3\xB0 ",
                              "H\xF6he \xB1 0,00 = ", "Bauteil ", "T\xFCr "};

std::string LayerName(int i) { return kLayerStems[i % 8] + std::to_string(i); }
std::string BlockName(int i) { return kBlockStems[i % 5] + std::to_string(i); }
Style StyleOf(Random& random, int index) {
  const int layer = random.Below(kLayers);
  const int color = index % 7 == 0 ? 1 + random.Below(254) : 256;
  return Style(LayerName(layer), color, index % 11 == 0 ? kLinetypes[random.Below(8)] : "");
}
// Coordinates with all their digits, as they come out of a drawing program.
Point Somewhere(Random& random) { return {random.Uniform(0, kExtent), random.Uniform(0, kExtent)}; }

void WriteHeader(DxfWriter& w, Dialect dialect) {
  w.BeginSection("HEADER");
  w.Pair(9, "$ACADVER");
  w.Pair(1, dialect == Dialect::R2000 ? "AC1015" : "AC1009");
  w.Pair(9, "$DWGCODEPAGE");
  w.Pair(3, "ANSI_1252");
  w.Pair(9, "$INSUNITS");
  w.Pair(70, 4);
  if (dialect == Dialect::R2000) {
    w.Pair(9, "$HANDSEED");
    w.Pair(5, "FFFFFF");
  }
  w.EndSection();
}

// Each block holds a dozen entities; most insert the block before them, up
// to five deep.
void WriteNestedBlocks(DxfWriter& w, Random& random) {
  for (int b = 0; b < kBlocks; ++b) {
    w.BeginBlock(BlockName(b), {random.Uniform(-1, 1), random.Uniform(-1, 1)});
    const Style style("0", b % 3 == 0 ? 0 : 256, b % 4 == 0 ? "BYBLOCK" : "");
    for (int i = 0; i < 8; ++i) {
      const Point from{random.Uniform(-500, 500), random.Uniform(-500, 500)};
      w.Line(style, from, {random.Uniform(-500, 500), random.Uniform(-500, 500)});
    }
    const double arcRadius = random.Uniform(100, 900);
    w.Arc(style, {0, 0}, arcRadius, 0, random.Uniform(30, 300));
    const Point centre{random.Uniform(-50, 50), random.Uniform(-50, 50)};
    w.Circle(style, centre, random.Uniform(1, 50));
    w.Text(style, {0, -600}, 25, kBlockStems[b % 5] + std::to_string(b));
    if (b % 5 != 0) w.Insert(style, BlockName(b - 1), {random.Uniform(-99, 99), 0}, 0.5, 0.5, 90);
    w.EndBlock();
  }
}

void WriteCadEntity(DxfWriter& w, Random& random, int index) {
  const Style style = StyleOf(random, index);
  const Point at = Somewhere(random);
  switch (index % 27) {
    case 0:
    case 13: {
      const std::string block = BlockName(random.Below(kBlocks));
      w.Insert(style, block, at, 1, 1, random.Uniform(0, 360));
      break;
    }
    case 1:
    case 2: {
      std::vector<Point> vertices{at};
      for (int v = 0; v < 11; ++v) {
        const Point last = vertices.back();
        vertices.push_back({last.X + random.Uniform(-300, 300), last.Y + random.Uniform(-300, 300)});
      }
      w.Polyline(style, vertices, index % 2 == 0);
      break;
    }
    case 3:
    case 4: {
      // One draw after another: the order in which arguments are worked out is the compiler's.
      const double height = random.Uniform(50, 500);
      const std::string text = kTexts[random.Below(8)] + std::to_string(index);
      w.Text(style, at, height, text, random.Uniform(0, 90));
      break;
    }
    case 5:
    case 6: {
      const double radius = random.Uniform(10, 2000), start = random.Uniform(0, 360);
      w.Arc(style, at, radius, start, random.Uniform(0, 360));
      break;
    }
    case 7:
      w.Circle(style, at, random.Uniform(5, 1000));
      break;
    default:
      w.Line(style, at, {at.X + random.Uniform(-3000, 3000), at.Y + random.Uniform(-3000, 3000)});
      break;
  }
}

std::string Generate(Dialect dialect, size_t targetBytes) {
  DxfWriter w(dialect), entities(dialect, 0x100000), blocks(dialect, 0x4000000);
  for (DxfWriter* writer : {&w, &entities, &blocks}) writer->WriteNumbersWithSignificantDigits(16);
  Random random;
  WriteHeader(w, dialect);
  std::vector<WrittenLayer> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back({LayerName(i), 1 + i % 250, kLinetypes[i % 8]});
  w.Tables(layers);
  WriteNestedBlocks(blocks, random);
  for (int index = 0; w.Size() + entities.Size() + blocks.Size() < targetBytes; ++index)
    WriteCadEntity(entities, random, index);
  w.BeginSection("BLOCKS");
  w.Append(blocks.Take());
  w.EndSection();
  w.BeginSection("ENTITIES");
  w.Append(entities.Take());
  w.EndSection();
  return w.Finish();
}

}  // namespace cad

}  // namespace

std::string GenerateDrawing(Dialect dialect, size_t targetBytes, DrawingLook look) {
  if (look == DrawingLook::LikeCad) return cad::Generate(dialect, targetBytes);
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
